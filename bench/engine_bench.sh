#!/usr/bin/env bash
# Whole-process benchmark of the bundled engine (astrolog.exe).
#
# Times a Chart run and a RiseSet run, with the switch files the front end
# writes, against starting and reaping /bin/true in the same hyperfine run
# (median of at least 200 runs each), and measures each run's peak memory.
# Limits: Chart at most 1.5 times /bin/true, RiseSet at most 2 times, peak
# memory under 8 MiB. Exits 1 when a limit is missed.
#
# Usage: bench/engine_bench.sh [path/to/astrolog.exe] [runs]
# Results: the hyperfine JSON is kept in ${TMPDIR:-/tmp}/engine_bench.json
# (or $ENGINE_BENCH_JSON).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
engine=${1:-$here/build-engine/bin/astrolog.exe}
runs=${2:-300}
json=${ENGINE_BENCH_JSON:-${TMPDIR:-/tmp}/engine_bench.json}
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")

for tool in hyperfine jq /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "engine_bench: $tool is missing" >&2; exit 2; }
done
[ -x "$engine" ] || { echo "engine_bench: no engine at $engine" >&2; exit 2; }
[ "$runs" -ge 200 ] || { echo "engine_bench: at least 200 runs" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/astrolog"
extras=$'_R Chir\r\n_R Cere\r\n_R Pall\r\n_R Juno\r\n_R Vest\r\n_R Lili\r\n'
printf '@0102  ; Astrolog chart info.\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n_Yd\r\n%s/c 0\r\n_s\r\n' \
    "$extras" > "$work/astrolog/chart_input.txt"
printf '@0102  ; Astrolog chart info.\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os riseset.txt\r\n%s/Zd\r\n_Yd\r\n' \
    "$extras" > "$work/astrolog/riseset_input.txt"

cd "$work"
"$engine" -i chart_input.txt
"$engine" -i riseset_input.txt

hyperfine --shell=none --warmup 20 --runs "$runs" --export-json "$json" \
    -n true '/bin/true' \
    -n Chart "$engine -i chart_input.txt" \
    -n RiseSet "$engine -i riseset_input.txt" > /dev/null

median() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median' "$json"; }
base=$(median true)
chart=$(median Chart)
riseset=$(median RiseSet)

peak() { # peak resident set size in KiB, the largest of five runs
    local most=0 kib
    for _ in 1 2 3 4 5; do
        kib=$(/usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1)
        [ "$kib" -gt "$most" ] && most=$kib
    done
    echo "$most"
}
chart_kib=$(peak "$engine" -i chart_input.txt)
riseset_kib=$(peak "$engine" -i riseset_input.txt)

status=0
report() { # name median limit-ratio kib
    local ratio verdict=ok
    ratio=$(awk -v a="$2" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
    if awk -v r="$ratio" -v l="$3" 'BEGIN { exit !(r > l) }' || [ "$4" -ge 8192 ]; then
        verdict=OVER
        status=1
    fi
    printf '%-8s median %7.3f ms  %5sx /bin/true (limit %s)  peak %5d KiB  %s\n' \
        "$1" "$(awk -v a="$2" 'BEGIN { print a * 1000 }')" "$ratio" "$3" "$4" "$verdict"
}
printf '/bin/true median %7.3f ms (%s runs each)\n' "$(awk -v a="$base" 'BEGIN { print a * 1000 }')" "$runs"
report Chart "$chart" 1.5 "$chart_kib"
report RiseSet "$riseset" 2.0 "$riseset_kib"
echo "hyperfine results: $json"
exit $status
