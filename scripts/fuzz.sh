#!/usr/bin/env bash
# Builds one libFuzzer target with clang in build-fuzz/ and runs it for a
# given number of seconds. Exits non-zero when the fuzzer finds a crash, a
# hang or a sanitizer report; the input that caused it is kept in
# build-fuzz/artifacts/TARGET/.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh --list
# The targets are those of scripts/fuzz_targets.txt (the one list). Seed
# inputs are taken from every folder src/*/fuzz/corpus/TARGET/ and
# engine/fuzz/corpus/TARGET/; new inputs collect in build-fuzz/corpus/TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

targets=()
while read -r name _; do
  case "$name" in '' | '#'*) continue ;; esac
  targets+=("$name")
done < "$root/scripts/fuzz_targets.txt"

usage() {
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]   (or: $0 --list)" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}

# The whole script is read before the run starts, so editing this file (to add
# a target) while a fuzzer runs changes nothing for that run.
main() {
  if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
  fi
  [ $# -ge 2 ] || usage
  local target=$1 seconds=$2
  shift 2
  [[ "$target" =~ ^[A-Za-z0-9_]+$ ]] || usage
  [[ "$seconds" =~ ^[0-9]+$ ]] || usage

  local build="$root/build-fuzz" binary corpus artifacts seeds=()
  local sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DNIVOR_BUILD_FUZZ=ON -DNIVOR_BUILD_GUI=OFF -DNIVOR_BUILD_ENGINE=ON \
    -DNIVOR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "$target" -j"${JOBS:-2}"

  binary="$build/fuzz/$target"
  if [ ! -x "$binary" ]; then
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  fi
  [ -n "$binary" ] && [ -x "$binary" ] || { echo "fuzz: no program $target was built" >&2; exit 1; }

  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  while IFS= read -r dir; do
    seeds+=("$dir")
  done < <(find "$root/src" "$root/engine" -type d -path "*/fuzz/corpus/$target" | sort)

  echo "fuzz: running $target for ${seconds}s (corpus $corpus)"
  cd "$build"
  "$binary" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$corpus" "${seeds[@]}"
}

main "$@"; exit
