#!/usr/bin/env bash
# Whole-process benchmark of `nivor --find`: the civil moments of a written
# Thelemic date, each boundary to the minute, against `nivor --date` of one
# moment, in one hyperfine run (median of RUNS each, default 20). Prints both
# medians, the ratio of --find to --date, and how many engine runs --find made
# (counted by a wrapper around the engine in a separate, untimed run).
#
# Usage: bench/find_bench.sh [BUILD] [RUNS]    (BUILD defaults to build/)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-20}
nivor=$build/bin/nivor
engine=$build/bin/astrolog.exe
json=${FIND_BENCH_JSON:-${TMPDIR:-/tmp}/find_bench.json}
text='An v6 Sol 6° Taurus, Luna 16° Gemini Dies Solis'

for tool in hyperfine jq; do
    command -v "$tool" > /dev/null || { echo "find_bench: $tool is missing" >&2; exit 2; }
done
[ -x "$nivor" ] && [ -x "$engine" ] || { echo "find_bench: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A portable copy, so that the settings file beside it is the benchmark's own.
mkdir -p "$work/app" "$work/run" "$work/count/app"
cp "$nivor" "$engine" "$work/app/"
printf '[nivor]\r\nLongitude=93W21\r\nLatitude=45N05\r\nTime Zone=6\r\n' > "$work/app/Nivor.ini"

cd "$work/run"
export LC_ALL=C TZ=UTC
"$work/app/nivor" --find "$text" > /dev/null

# The engine runs of one --find: a copy whose engine notes each run.
cp "$nivor" "$work/app/Nivor.ini" "$work/count/app/"
cp "$engine" "$work/count/app/astrolog.real"
printf '#!/bin/sh\necho run >> "%s/count/runs"\nexec "%s/count/app/astrolog.real" "$@"\n' \
    "$work" "$work" > "$work/count/app/astrolog.exe"
chmod 755 "$work/count/app/astrolog.exe"
"$work/count/app/nivor" --find "$text" > /dev/null
engine_runs=$(wc -l < "$work/count/runs")

hyperfine --shell=none --warmup 2 --runs "$runs" --export-json "$json" \
    -n date "$work/app/nivor --date 2020-04-26T10:00" \
    -n find "$work/app/nivor --find '$text'" > /dev/null

median() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median * 1000' "$json"; }
date_ms=$(median date)
find_ms=$(median find)
printf 'nivor --date   median %8.2f ms\n' "$date_ms"
printf 'nivor --find   median %8.2f ms  (%.2f times --date; %d engine runs)\n' "$find_ms" \
    "$(awk -v f="$find_ms" -v d="$date_ms" 'BEGIN { print f / d }')" "$engine_runs"
