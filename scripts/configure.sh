#!/usr/bin/env bash
# Configures the build folder of one purpose, each with its own settings, so
# that no purpose's settings leak into another's folder:
#   run      build/          the program as a developer runs it
#   test     build-test/     every test, warnings as errors
#   asan     build-asan/     core and engine tests under ASan and UBSan
#   package  build-package/  the Debian package (for /usr, the engine linked
#                            to the shared Swiss Ephemeris)
# Prints the folder. Extra arguments go to CMake's configure step. Uses ccache
# when it is installed, so that folders share what they compile alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
purpose=${1:?usage: configure.sh run|test|asan|package [cmake arguments]}
shift

common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "$purpose" in
  run) dir=build settings=(-DNIVOR_WERROR=OFF) ;;
  test) dir=build-test settings=(-DNIVOR_WERROR=ON) ;;
  asan)
    dir=build-asan
    common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug)
    settings=(-DNIVOR_WERROR=ON -DNIVOR_SANITIZE=ON -DNIVOR_BUILD_GUI=OFF)
    ;;
  package)
    dir=build-package
    settings=(-DNIVOR_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr -DNIVOR_ENGINE_STATIC=OFF)
    ;;
  *)
    echo "configure.sh: unknown purpose '$purpose' (run, test, asan or package)" >&2
    exit 2
    ;;
esac

launcher=""
if command -v ccache >/dev/null; then
  # Paths below the checkout are hashed relative to it and the build folder is
  # left out of the hash, so build/ and build-test/ share what they compile alike.
  launcher="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1;ccache"
fi
settings+=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake -S "$root" -B "$root/$dir" "${common[@]}" "${settings[@]}" "$@" >/dev/null
echo "$root/$dir"
