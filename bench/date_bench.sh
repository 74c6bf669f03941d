#!/usr/bin/env bash
# Whole-process benchmark of `nivor --date`: one date for a script costs the
# start of nivor itself plus one engine run. Times, in one hyperfine run
# (median of RUNS each, default 50): `nivor --version` (the program's start),
# the bundled engine alone on the Chart switch file nivor writes, and
# `nivor --date` of a fixed moment. Exits 1 when `--date` costs more than the
# other two together plus a 20% allowance.
#
# Usage: bench/date_bench.sh [BUILD] [RUNS]    (BUILD defaults to build/)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-50}
nivor=$build/bin/nivor
engine=$build/bin/astrolog.exe
json=${DATE_BENCH_JSON:-${TMPDIR:-/tmp}/date_bench.json}

for tool in hyperfine jq; do
    command -v "$tool" > /dev/null || { echo "date_bench: $tool is missing" >&2; exit 2; }
done
[ -x "$nivor" ] && [ -x "$engine" ] || { echo "date_bench: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A portable copy, so that the settings file beside it is the benchmark's own.
mkdir -p "$work/app" "$work/run/astrolog"
cp "$nivor" "$engine" "$work/app/"
printf '[nivor]\r\nLongitude=93W21\r\nLatitude=45N05\r\nTime Zone=6\r\n' > "$work/app/Nivor.ini"
extras=$'_R Chir\r\n_R Cere\r\n_R Pall\r\n_R Juno\r\n_R Vest\r\n_R Lili\r\n'
printf '@0102  ; Astrolog chart info.\r\n/qb 3 20 2024 10:06PM ST 6 93W21 45N05\r\n/os chart.txt\r\n_Yd\r\n%s/c 0\r\n_s\r\n' \
    "$extras" > "$work/run/astrolog/input.txt"

cd "$work/run"
export LC_ALL=C TZ=UTC
"$work/app/nivor" --date 2024-03-20T22:06 > /dev/null

hyperfine --shell=none --warmup 5 --runs "$runs" --export-json "$json" \
    -n version "$work/app/nivor --version" \
    -n engine "$work/app/astrolog.exe -i input.txt" \
    -n date "$work/app/nivor --date 2024-03-20T22:06" > /dev/null

median() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median * 1000' "$json"; }
version=$(median version)
engine_ms=$(median engine)
date_ms=$(median date)
printf 'nivor --version   median %7.2f ms\n' "$version"
printf 'astrolog.exe      median %7.2f ms\n' "$engine_ms"
printf 'nivor --date      median %7.2f ms  (%.2f of --version + engine)\n' "$date_ms" \
    "$(awk -v d="$date_ms" -v v="$version" -v e="$engine_ms" 'BEGIN { print d / (v + e) }')"
awk -v d="$date_ms" -v v="$version" -v e="$engine_ms" 'BEGIN { exit !(d <= 1.2 * (v + e)) }' || {
    echo "date_bench: --date costs more than a start and an engine run" >&2
    exit 1
}
