#!/usr/bin/env bash
# Builds Nivor (the desktop program and the bundled engine) into build/.
#   scripts/build.sh             the two programs only
#   scripts/build.sh --all       every target (tests included)
# Further arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(--target nivor astrolog_engine)
if [ "${1:-}" = --all ]; then
  targets=()
  shift
fi
dir=$(scripts/configure.sh run "$@")
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
