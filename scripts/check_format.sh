#!/usr/bin/env bash
# Fails when a C++ file of src/, engine/ or bench/ differs from what
# clang-format makes of it with the repository's .clang-format, and names each
# such file. `scripts/check_format.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files 'src/*.h' 'src/*.cpp' 'engine/*.h' 'engine/*.cpp' 'bench/*.cpp')
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
# One clang-format process for every file; it names each line it would change.
if ! report=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1); then
  grep -oE '^[^ :]+\.(h|cpp):' <<<"$report" | sort -u |
    sed 's/^\(.*\):$/check_format: \1 differs from .clang-format/'
  echo "check_format: scripts/check_format.sh --fix formats them" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files as .clang-format lays them out"
