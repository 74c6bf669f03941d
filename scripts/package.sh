#!/usr/bin/env bash
# Builds the Debian package nivor_VERSION_ARCH.deb (cpack -G DEB) into
# build-package/:
# the desktop program and the bundled engine for /usr, with the dependencies
# dpkg-shlibdeps finds plus swe-basic-data (the ephemeris files). Extra
# arguments go to CMake's configure step.
#   sudo apt install ./build-package/nivor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The package's engine links the Swiss Ephemeris library as Debian ships it
# (a shared library, found by dpkg-shlibdeps), not statically; paths in the
# manual are those of /usr.
build=$(scripts/configure.sh package -DNIVOR_BUILD_TESTS=OFF "$@")
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/nivor_*.deb | head -1)
echo "$deb"
if command -v lintian >/dev/null; then
  lintian "$deb" || true
fi
