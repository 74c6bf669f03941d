#!/usr/bin/env bash
# Installs what Nivor needs to build, test and run on Debian 12: the compiler
# and build tools (with ccache, which the build folders share), Qt 6, the Swiss Ephemeris with its data files, GoogleTest,
# and the tools the tests use (Xvfb, wmf2svg, ImageMagick, clang for fuzzing,
# the desktop-file and AppStream validators, dpkg-shlibdeps for the package,
# openbox, the accessibility bus and PyEphem for the daily-use check, and
# python3-icalendar to read the calendar files of the hours).
set -euo pipefail

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libswe-dev swe-basic-data
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils libwmf-bin fonts-urw-base35 imagemagick hyperfine time jq
  fonts-dejavu-core tzdata
  desktop-file-utils appstream dpkg-dev file groff-base lintian
  openbox fonts-noto-mono
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3-ephem
  python3-icalendar
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
