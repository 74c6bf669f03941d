#!/usr/bin/env bash
# Speed of the batch conversion against the engine it drives and against the
# peer a script writer would pick, measured in one run on the same machine:
#   batch   one whole `nivor IN OUT` process converting RECORDS moments with the
#           bundled engine and the default options, without a display (one
#           serving engine answers every record over its pipe);
#   engine  RECORDS bare starts of the bundled engine with the switch file of a
#           Chart run (`astrolog.exe -i input.txt`, what every record cost when
#           the engine was started per run), each started directly (no shell)
#           and timed by hyperfine; their times are added up;
#   pyephem one python3 process computing, with PyEphem (python3-ephem), the
#           Sun's and the Moon's longitudes, the Anno and the weekday of the
#           same RECORDS moments (bench/pyephem_loop.py).
# The three alternate for ROUNDS rounds and the best time of each counts, so
# that other work on the machine disturbs the comparison less. Prints each
# round's times, the cost per record and the ratios batch / engine and
# batch / pyephem of the best times, and exits 1 when batch / engine is above
# the limit (0.1: a record must cost at most a tenth of a bare engine run).
#
#   bench/batch_bench.sh [BUILD_DIR] [RECORDS] [ROUNDS]   (build, 10000, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
records=${2:-10000}
rounds=${3:-3}
limit=0.1

command -v hyperfine > /dev/null || { echo "batch_bench: hyperfine is missing" >&2; exit 2; }
/usr/bin/python3 -c "import ephem" 2> /dev/null ||
  { echo "batch_bench: python3-ephem is missing" >&2; exit 2; }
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

# The switch file of a Chart run at the default options, as Nivor writes it.
printf '%s\r\n' '@0102  ; Astrolog chart info.' '/qb 3 20 2024 10:06PM ST 6 93W16 44N59' \
  '/os chart.txt' '' '_R Chir' '_R Cere' '_R Pall' '_R Juno' '_R Vest' '_R Lili' '_k' '_h' \
  '_sr' '=sz' '-Ys 0' '_YV' '_Yr' '_Yh' '_YT' '-x 1' '_3' '_9' '_f' ':d 48' '-YRZ 0 0 0 0' \
  '_R Sun Moo' '=v' '_w' '_g' '_a' '_Z' '_Zd' '_j' '/c 0' '_s' > astrolog/input.txt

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
best_python=0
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

  rm -f pyephem.csv
  start=$(now)
  /usr/bin/python3 "$root/bench/pyephem_loop.py" moments.csv pyephem.csv
  python_ns=$(( $(now) - start ))

  echo "round $round: batch $(( batch_ns / 1000000 )) ms, engine runs $(( engine_ns / 1000000 )) ms," \
    "pyephem $(( python_ns / 1000000 )) ms," \
    "batch / engine $(awk -v b="$batch_ns" -v e="$engine_ns" 'BEGIN { printf "%.3f", b / e }')," \
    "batch / pyephem $(awk -v b="$batch_ns" -v p="$python_ns" 'BEGIN { printf "%.3f", b / p }')"
  if [ "$best_python" -eq 0 ] || [ "$python_ns" -lt "$best_python" ]; then best_python=$python_ns; fi
  if [ "$best_batch" -eq 0 ] || [ "$batch_ns" -lt "$best_batch" ]; then best_batch=$batch_ns; fi
  if [ "$best_engine" -eq 0 ] || [ "$engine_ns" -lt "$best_engine" ]; then best_engine=$engine_ns; fi
done

awk -v b="$best_batch" -v e="$best_engine" -v p="$best_python" -v n="$records" -v limit="$limit" 'BEGIN {
  ratio = b / e
  printf "batch:   %d records in %.2f s (%.3f ms per record, one nivor process)\n", n, b / 1e9, b / 1e6 / n
  printf "engine:  %d bare runs in %.2f s (%.3f ms per run)\n", n, e / 1e9, e / 1e6 / n
  printf "pyephem: %d records in %.2f s (%.3f ms per record, one python3 process)\n", n, p / 1e9, p / 1e6 / n
  printf "ratio batch / pyephem: %.3f\n", b / p
  printf "ratio batch / engine: %.3f (limit %.1f)\n", ratio, limit
  exit ratio <= limit ? 0 : 1
}'
