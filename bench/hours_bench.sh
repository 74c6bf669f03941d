#!/usr/bin/env bash
# Whole-process benchmark of `nivor --hours` against `nivor --date`: the
# hours of a day cost two rise and set runs of the engine where the date
# costs one chart run, so they should stay within 1.5 times a date. Times,
# in one hyperfine run (median of RUNS each, default 30), `nivor --date` and
# `nivor --hours` of the same day and place, and once a year of hours into
# an iCalendar file. Exits 1 when `--hours` costs more than 1.5 times
# `--date`.
#
# Usage: bench/hours_bench.sh [BUILD] [RUNS]    (BUILD defaults to build/)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-30}
nivor=$build/bin/nivor
engine=$build/bin/astrolog.exe
json=${HOURS_BENCH_JSON:-${TMPDIR:-/tmp}/hours_bench.json}

for tool in hyperfine jq; do
    command -v "$tool" > /dev/null || { echo "hours_bench: $tool is missing" >&2; exit 2; }
done
[ -x "$nivor" ] && [ -x "$engine" ] || { echo "hours_bench: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A portable copy, so that the settings file beside it is the benchmark's own.
mkdir -p "$work/app" "$work/run"
cp "$nivor" "$engine" "$work/app/"
printf '[nivor]\r\nLongitude=93W21\r\nLatitude=45N05\r\nTime Zone=6\r\n' > "$work/app/Nivor.ini"

cd "$work/run"
export LC_ALL=C TZ=UTC
"$work/app/nivor" --hours 2024-03-20 > /dev/null

hyperfine --shell=none --warmup 3 --runs "$runs" --export-json "$json" \
    -n date "$work/app/nivor --date 2024-03-20T12:00" \
    -n hours "$work/app/nivor --hours 2024-03-20" > /dev/null

median() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median * 1000' "$json"; }
date_ms=$(median date)
hours_ms=$(median hours)
ratio=$(awk -v h="$hours_ms" -v d="$date_ms" 'BEGIN { printf "%.2f", h / d }')
printf 'nivor --date      median %7.2f ms\n' "$date_ms"
printf 'nivor --hours     median %7.2f ms  (%s of --date)\n' "$hours_ms" "$ratio"

start=$(date +%s.%N)
"$work/app/nivor" --hours 2024-01-01 --days 366 --ics "$work/year.ics"
end=$(date +%s.%N)
printf 'a year into iCalendar  %7.2f s  (%d events)\n' \
    "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
    "$(grep -c '^BEGIN:VEVENT' "$work/year.ics")"

awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' || {
    echo "hours_bench: --hours costs more than 1.5 times --date" >&2
    exit 1
}
