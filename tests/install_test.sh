#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and into a DESTDIR, checks
# the desktop files, makes the Debian package and unpacks it, and runs the
# installed and the unpacked nivor from an empty folder as a user would: the
# batch converts the example, the settings land under XDG_CONFIG_HOME (the
# program's folder cannot be written), nothing is written to the current
# folder, and the private working folder is gone afterwards.
#
# Usage: install_test.sh BUILD_DIR [SKIP_PACKAGE]
# Run as root (as in CI), the runs happen as the user "nobody" (setpriv), so
# that a root-owned program folder is really read-only to the program.
set -euo pipefail

build=$(cd "$1" && pwd)
skip_package=${2:-}
id=org.nivor.Nivor
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command as the unprivileged user when root, else as ourselves.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}
# A folder the unprivileged user owns.
user_folder() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$1"; fi
  chmod 700 "$1"
}

# Runs PROGRAM (an installed nivor) on the example file from an empty folder
# and checks where everything went. SHARE is the tree's share/ folder.
check_run() {
  local label=$1 program=$2 share=$3
  local home=$tmp/$label-home config=$tmp/$label-config run=$tmp/$label-run cwd=$tmp/$label-cwd
  for f in "$home" "$config" "$run" "$cwd"; do user_folder "$f"; done
  cp "$share/doc/nivor/examples/moments.csv" "$tmp/$label-in.csv"
  chmod 644 "$tmp/$label-in.csv"
  local out=$tmp/$label-out
  user_folder "$out"
  local status=0
  (cd "$cwd" && as_user env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$config" \
    XDG_RUNTIME_DIR="$run" LC_ALL=C "$program" "$tmp/$label-in.csv" "$out/moments.csv") \
    >"$tmp/$label.stdout" 2>"$tmp/$label.stderr" || status=$?
  [ "$status" -eq 0 ] || fail "$label: batch exit status $status: $(cat "$tmp/$label.stderr")"
  [ -s "$tmp/$label.stderr" ] && fail "$label: standard error: $(cat "$tmp/$label.stderr")"
  [ "$(wc -l <"$out/moments.csv")" -eq "$(wc -l <"$tmp/$label-in.csv")" ] ||
    fail "$label: not every moment converted"
  LC_ALL=C grep -q '^"Spring, evening",Minneapolis,2024-03-20,22:06,6,93W16,44N59,v10, 1.* Aries,' \
    "$out/moments.csv" || fail "$label: the first moment is not the vernal equinox"
  # The batch reads the settings and never writes them.
  [ -e "$config/nivor/Nivor.ini" ] && fail "$label: the batch wrote a settings file"
  [ -z "$(ls -A "$cwd")" ] || fail "$label: written to the current folder: $(ls -A "$cwd")"
  [ -z "$(ls -A "$run")" ] || fail "$label: private folder left: $(ls -A "$run")"
  [ -z "$(ls -A "$home")" ] || fail "$label: written to HOME: $(ls -A "$home")"
}

echo "== install into a prefix and into a DESTDIR"
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
DESTDIR=$tmp/dest cmake --install "$build" --prefix /usr >/dev/null
for root in "$tmp/prefix" "$tmp/dest/usr"; do
  for f in bin/nivor libexec/nivor/astrolog.exe share/applications/$id.desktop \
    share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
    share/man/man1/nivor.1.gz share/doc/nivor/README.md share/doc/nivor/changelog.gz \
    share/doc/nivor/copyright share/doc/nivor/examples/moments.csv; do
    [ -f "$root/$f" ] || fail "$root: $f not installed"
  done
done
[ -x "$tmp/prefix/libexec/nivor/astrolog.exe" ] || fail "engine not executable"

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$tmp/prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
# Without --no-net: every address in the metadata must be real (none is
# given that is not).
appstreamcli validate "$tmp/prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$tmp/as.txt")"
if command -v groff >/dev/null; then
  warnings=$(zcat "$tmp/prefix/share/man/man1/nivor.1.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "nivor.1: $warnings"
fi
# The manual names the example where the package installs it.
zcat "$tmp/prefix/share/man/man1/nivor.1.gz" | grep -qF '/usr/share/doc/nivor/examples/moments.csv' ||
  fail "nivor.1 does not name /usr/share/doc/nivor/examples/moments.csv"

echo "== the installed nivor, program folder read-only"
chmod -R a+rX "$tmp/prefix"
chmod 555 "$tmp/prefix/bin"
[ "$("$tmp/prefix/bin/nivor" --version)" = "nivor $version" ] || fail "--version"
check_run prefix "$tmp/prefix/bin/nivor" "$tmp/prefix/share"

echo "== a settings file that cannot be written: the batch succeeds and leaves it alone"
config=$tmp/locked-config
user_folder "$config"
user_folder "$tmp/locked-run"
mkdir -p "$config/nivor" && : >"$config/nivor/Nivor.ini"
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$config"; fi
chmod 444 "$config/nivor/Nivor.ini"
chmod 555 "$config/nivor"
status=0
(cd "$tmp/locked-run" && as_user env -i PATH=/usr/bin:/bin HOME="$tmp/locked-run" \
  XDG_CONFIG_HOME="$config" LC_ALL=C "$tmp/prefix/bin/nivor" \
  "$tmp/prefix/share/doc/nivor/examples/moments.csv" "$tmp/locked-run/out.csv") \
  2>"$tmp/locked.stderr" || status=$?
[ "$status" -eq 0 ] || fail "unwritable settings: status $status"
[ -s "$tmp/locked.stderr" ] && fail "unwritable settings: told: $(cat "$tmp/locked.stderr")"
[ -s "$config/nivor/Nivor.ini" ] && fail "unwritable settings: the batch wrote into them"
chmod 755 "$config/nivor"

if [ -z "$skip_package" ]; then
  echo "== the Debian package"
  (cd "$build" && cpack -G DEB -B "$tmp/package" >"$tmp/cpack.txt" 2>&1) ||
    { cat "$tmp/cpack.txt"; fail "cpack"; }
  deb=$(ls "$tmp/package"/nivor_"$version"_*.deb 2>/dev/null | head -1)
  if [ -z "$deb" ]; then
    fail "no nivor_${version}_ARCH.deb"
  else
    depends=$(dpkg-deb -f "$deb" Depends)
    for need in swe-basic-data qt6-qpa-plugins libqt6widgets6 libc6; do
      [[ "$depends" == *"$need"* ]] || fail "Depends lacks $need: $depends"
    done
    [ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "no Section"
    # The packaged engine links the Swiss Ephemeris as Debian ships it, from
    # any build (a development build's own engine is static, for speed).
    [[ "$depends" == *libswe* ]] || fail "Depends lacks the Swiss Ephemeris library: $depends"
    # lintian, where installed: no errors (warnings are explained in README).
    if command -v lintian >/dev/null; then
      lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || true
      if grep -q '^E: ' "$tmp/lintian.txt"; then
        fail "lintian errors: $(grep '^E: ' "$tmp/lintian.txt" | tr '\n' '|')"
      fi
      grep -q 'statically-linked-binary' "$tmp/lintian.txt" &&
        fail "a statically linked program in the package: $(grep statically "$tmp/lintian.txt")"
      grep '^W: ' "$tmp/lintian.txt" >&2 || true
    fi
    dpkg-deb -x "$deb" "$tmp/unpacked"
    file "$tmp/unpacked/usr/libexec/nivor/astrolog.exe" | grep -q 'dynamically linked' ||
      fail "the packaged engine is not linked dynamically: $(file "$tmp/unpacked/usr/libexec/nivor/astrolog.exe")"
    chmod 755 "$tmp/unpacked"
    [ "$("$tmp/unpacked/usr/bin/nivor" --version)" = "nivor $version" ] || fail "unpacked --version"
    [ -f "$tmp/unpacked/usr/share/doc/nivor/copyright" ] || fail "no copyright file"
    check_run deb "$tmp/unpacked/usr/bin/nivor" "$tmp/unpacked/usr/share"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "install test passed"
