#!/usr/bin/env bash
# Builds Nivor and runs it in the folder run/ (the engine works in a private
# folder of its own).
#   scripts/run.sh                 with a display: starts the desktop program;
#                                  without one: converts examples/moments.csv
#   scripts/run.sh IN.csv OUT.csv  converts a file of moments in batch
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

mkdir -p "$root/run"
cd "$root/run"

if [ $# -eq 2 ]; then
  exec "$root/build/bin/nivor" "$1" "$2"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/bin/nivor" "$@"
fi
# The example's dates and times are in the US short forms of the C locale.
LC_ALL=C "$root/build/bin/nivor" "$root/examples/moments.csv" moments-thelemic.csv
echo "Converted examples/moments.csv into run/moments-thelemic.csv (Windows-1252; shown here in UTF-8):"
iconv -f WINDOWS-1252 -t UTF-8 moments-thelemic.csv
