#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, runs every
# test, runs the core and engine tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the end-to-end check under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)

echo "== build (warnings as errors) into build-test/"
build=$(scripts/configure.sh test)
cmake --build "$build" -j"$jobs"

echo "== tests"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 300)

echo "== core and engine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan=$(scripts/configure.sh asan)
cmake --build "$asan" -j"$jobs"
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 300)

echo "== each fuzz target for ${NIVOR_FUZZ_SECONDS:-20} seconds"
# Every target of the one list (scripts/fuzz_targets.txt, through fuzz.sh); a
# name the build does not define is skipped.
for target in $(scripts/fuzz.sh --list); do
  if ! grep -rqs --include=CMakeLists.txt "nivor_fuzz($target\b\|add_executable($target\b" src engine; then
    echo "fuzz: $target is not defined here, skipped"
    continue
  fi
  scripts/fuzz.sh "$target" "${NIVOR_FUZZ_SECONDS:-20}"
done

if [ -x scripts/e2e.sh ]; then
  echo "== end to end under Xvfb"
  scripts/e2e.sh "$build"
fi
if [ -x scripts/e2e_daily.sh ]; then
  echo "== the daily-use check under Xvfb with openbox, as an unprivileged user"
  scripts/e2e_daily.sh "$build"
fi
