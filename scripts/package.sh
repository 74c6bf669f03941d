#!/usr/bin/env bash
# Builds the Debian package nivor_VERSION_ARCH.deb (cpack -G DEB) into build/:
# the desktop program and the bundled engine for /usr, with the dependencies
# dpkg-shlibdeps finds plus swe-basic-data (the ephemeris files). Extra
# arguments go to CMake's configure step.
#   sudo apt install ./build/nivor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
(cd build && cpack -G DEB)
ls build/nivor_*.deb
