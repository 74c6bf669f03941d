#!/usr/bin/env bash
# Whole-process benchmark of a one-record batch without a display, before and
# after a change: `nivor IN.csv OUT.csv` against `nivor --version` of the same
# build, for two builds, in one hyperfine run (median of RUNS each, default
# 30). Prints each median and the ratio batch / --version of each build.
#
# Usage: bench/headless_batch_bench.sh BEFORE_BUILD AFTER_BUILD [RUNS]
#   (each build folder holds bin/nivor and bin/astrolog.exe)
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 BEFORE_BUILD AFTER_BUILD [RUNS]" >&2; exit 2; }
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
runs=${3:-30}
json=${BATCH_BENCH_JSON:-${TMPDIR:-/tmp}/headless_batch_bench.json}

for tool in hyperfine jq; do
    command -v "$tool" > /dev/null || { echo "headless_batch_bench: $tool is missing" >&2; exit 2; }
done
for build in "$before" "$after"; do
    [ -x "$build/bin/nivor" ] && [ -x "$build/bin/astrolog.exe" ] ||
        { echo "headless_batch_bench: build $build first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Portable copies, so that each settings file beside a program is the
# benchmark's own; each build converts in a folder of its own.
for name in before after; do
    build=$before
    [ "$name" = after ] && build=$after
    mkdir -p "$work/$name/app" "$work/$name/run/astrolog"
    cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$work/$name/app/"
    printf '[nivor]\r\nLongitude=93W21\r\nLatitude=45N05\r\nTime Zone=6\r\n' > "$work/$name/app/Nivor.ini"
    printf 'one,record,3/20/2024,10:06PM,6,93W16,44N59\r\n' > "$work/$name/run/in.csv"
done

# No display: the earlier program needs none for a batch either.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LC_ALL=C TZ=UTC
for name in before after; do
    (cd "$work/$name/run" && "$work/$name/app/nivor" in.csv out.csv)
    grep -q ',v10, 1' "$work/$name/run/out.csv" ||
        { echo "headless_batch_bench: the $name build converted nothing right" >&2; exit 1; }
done

hyperfine --shell=none --warmup 3 --runs "$runs" --export-json "$json" \
    -n before-version "$work/before/app/nivor --version" \
    -n before-batch "bash -c 'cd $work/before/run && exec $work/before/app/nivor in.csv out.csv'" \
    -n after-version "$work/after/app/nivor --version" \
    -n after-batch "bash -c 'cd $work/after/run && exec $work/after/app/nivor in.csv out.csv'" \
    > /dev/null

median() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median * 1000' "$json"; }
for name in before after; do
    version=$(median "$name-version")
    batch=$(median "$name-batch")
    printf '%-6s nivor --version median %7.2f ms, one-record batch median %7.2f ms, ratio %.2f\n' \
        "$name" "$version" "$batch" "$(awk -v b="$batch" -v v="$version" 'BEGIN { print b / v }')"
done
printf 'batch after / batch before: %.2f\n' \
    "$(awk -v a="$(median after-batch)" -v b="$(median before-batch)" 'BEGIN { print a / b }')"
