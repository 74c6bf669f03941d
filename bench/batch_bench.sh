#!/usr/bin/env bash
# Speed of the batch conversion against the engine it drives, measured in one
# run on the same machine:
#   batch   one whole `nivor IN OUT` process converting RECORDS moments with the
#           bundled engine and the default options (one engine run per record,
#           plus the start-up calculation), without a display;
#   engine  RECORDS bare starts of the bundled engine on the switch file that
#           the batch left behind, each started directly (no shell) and timed
#           by hyperfine, in the environment the engine gets inside the batch;
#           their times are added up.
# hyperfine times each run from the start of the process to its reaping and
# nothing between runs; the batch is timed whole, start-up and its one extra
# engine run (the start-up calculation) included. So the difference is the
# front end's own work, and what that work costs the engine runs it drives
# (caches the engine would find warm when started back to back).
# The two alternate for ROUNDS rounds and the best time of each counts, so
# that other work on the machine disturbs the comparison less. Prints both
# times, each round's ratio, the cost per record and the ratio batch / engine
# of the best times, and exits 1 when that ratio is above the limit (1.3).
#
#   bench/batch_bench.sh [BUILD_DIR] [RECORDS] [ROUNDS]   (build, 10000, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
records=${2:-10000}
rounds=${3:-3}
limit=1.3

command -v hyperfine > /dev/null || { echo "batch_bench: hyperfine is missing" >&2; exit 2; }
for program in nivor astrolog.exe; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "batch_bench: $build/bin/$program is missing; build first" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs are copied so that the settings file the batch writes beside
# nivor lands in the scratch folder, not in the build.
mkdir -p "$work/bin" "$work/astrolog"
cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$work/bin/"
cd "$work"

# One moment per record, an hour and a day apart, at a few places.
awk -v n="$records" 'BEGIN {
  split("6 93W16 44N59|0 0W07 51N30|-9 139E41 35N41|5 74W00 40N43", places, "|")
  for (i = 0; i < n; i++) {
    split(places[i % 4 + 1], p, " ")
    day = i % 28 + 1; month = int(i / 28) % 12 + 1; year = 1990 + int(i / 336) % 40
    printf "rec%d,bench,%d/%d/%d,%d:%02d,%s,%s,%s\r\n", i, month, day, year, i % 24, i % 60, p[1], p[2], p[3]
  }
}' > moments.csv

# The batch runs without a display, in the C locale; the engine it starts
# inherits that environment plus the platform choice the program makes for
# itself. The bare runs get the same.
batch_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C)
engine_env=("${batch_env[@]}" QT_QPA_PLATFORM=offscreen)

now() { date +%s%N; }
best_batch=0
best_engine=0
for (( round = 1; round <= rounds; round++ )); do
  rm -f thelemic.csv
  start=$(now)
  "${batch_env[@]}" bin/nivor moments.csv thelemic.csv
  batch_ns=$(( $(now) - start ))
  lines=$(wc -l < thelemic.csv)
  if [ "$lines" -ne "$records" ]; then
    echo "batch_bench: the batch wrote $lines lines for $records records" >&2
    exit 1
  fi

  rm -f astrolog/chart.txt
  if ! "${engine_env[@]}" hyperfine -N --style none --runs "$records" --warmup 0 \
      --export-csv engine.csv 'bin/astrolog.exe -i input.txt' > hyperfine.log 2>&1; then
    cat hyperfine.log >&2
    echo "batch_bench: the bare engine runs failed" >&2
    exit 1
  fi
  if [ ! -s astrolog/chart.txt ]; then
    echo "batch_bench: the bare engine runs wrote no chart listing" >&2
    exit 1
  fi
  # Columns: command, mean (s), ...; the runs' total is mean times runs.
  engine_ns=$(awk -F, -v n="$records" 'NR == 2 { printf "%.0f", $2 * n * 1e9 }' engine.csv)

  echo "round $round: batch $(( batch_ns / 1000000 )) ms, engine runs $(( engine_ns / 1000000 )) ms," \
    "ratio $(awk -v b="$batch_ns" -v e="$engine_ns" 'BEGIN { printf "%.3f", b / e }')"
  if [ "$best_batch" -eq 0 ] || [ "$batch_ns" -lt "$best_batch" ]; then best_batch=$batch_ns; fi
  if [ "$best_engine" -eq 0 ] || [ "$engine_ns" -lt "$best_engine" ]; then best_engine=$engine_ns; fi
done

awk -v b="$best_batch" -v e="$best_engine" -v n="$records" -v limit="$limit" 'BEGIN {
  ratio = b / e
  printf "batch:  %d records in %.2f s (%.3f ms per record, one nivor process)\n", n, b / 1e9, b / 1e6 / n
  printf "engine: %d bare runs in %.2f s (%.3f ms per run)\n", n, e / 1e9, e / 1e6 / n
  printf "ratio batch / engine: %.3f (limit %.1f)\n", ratio, limit
  exit ratio <= limit ? 0 : 1
}'
