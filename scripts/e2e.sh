#!/usr/bin/env bash
# End-to-end check of the desktop program under Xvfb with the bundled engine:
# starts nivor in a fresh working folder, waits for the start-up calculation,
# checks that the caption became the civil date text, takes screenshots of the
# main window and of each Options page, closes the Options window (which saves
# the option values) and the program (which saves the window's settings), and
# checks both saves and a clean exit.
#
#   scripts/e2e.sh [BUILD_DIR] [--update-docs]
#
# BUILD_DIR (default build) holds bin/nivor and bin/astrolog.exe. Screenshots
# go to BUILD_DIR/e2e/; with --update-docs they are copied into docs/ too.
# The program runs as a copy in a temporary folder, so its settings file
# (beside the program) never lands in the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=build
update_docs=0
for arg in "$@"; do
  case "$arg" in
    --update-docs) update_docs=1 ;;
    *) build=$arg ;;
  esac
done
build=$(cd "$build" && pwd)
shots=$build/e2e

fail() {
  echo "e2e: FAILED: $*" >&2
  exit 1
}

for program in nivor astrolog.exe; do
  [ -x "$build/bin/$program" ] || fail "$build/bin/$program is not built"
done

# The tools that drive and photograph the windows.
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwininfo >/dev/null || need+=(x11-utils)
command -v import >/dev/null || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "e2e: installing ${need[*]}"
  $sudo apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nivor-e2e-XXXXXX")
xvfb_pid=""
nivor_pid=""
cleanup() {
  [ -n "$nivor_pid" ] && kill "$nivor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/run/astrolog" "$shots"
cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$work/app/"

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"

# Waits up to $2 seconds for a shown window of the program whose name matches
# $1; prints its id.
wait_window() {
  local id=""
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --all --onlyvisible --pid "$nivor_pid" --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The program's visible top-level windows, one name a line.
window_names() {
  xwininfo -root -children | sed -n 's/^ *0x[0-9a-f]* "\(.*\)": ("nivor" "Nivor").*/\1/p'
}

cd "$work/run"
"$work/app/nivor" >"$work/nivor.log" 2>&1 &
nivor_pid=$!

main=$(wait_window ' e\.v\. ' 30) || fail "no calculation: windows are: $(window_names | tr '\n' '|')"
caption=$(xdotool getwindowname "$main")
echo "e2e: caption after the start-up calculation: '$caption'"
year=$(date +%Y)
case "$caption" in
  *"$year"*" e.v. "*) ;;
  *) fail "the caption '$caption' is not the civil date text of today" ;;
esac
[ -s astrolog/chart.txt ] || fail "the engine wrote no astrolog/chart.txt"
if [ "$(window_names | grep -cv '^Nivor$')" -ne 1 ]; then
  fail "unexpected windows (a message box?): $(window_names | tr '\n' '|')"
fi

sleep 1.5 # one clock tick in the status bar
import -window "$main" "$shots/main-window.png"

# Without a window manager nothing has the keyboard focus: give it to the
# main window, then Alt+O is the Options command of the menu bar.
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+o
options=$(wait_window '^Options$' 10) || fail "the Options window did not open"
sleep 0.5
# A click on the first tab puts the focus on the tab bar; the arrow key then
# walks the pages.
xdotool mousemove --window "$options" 20 12 click 1
sleep 0.3
import -window "$options" "$shots/options-formatting.png"
xdotool key --window "$options" Right
sleep 0.3
import -window "$options" "$shots/options-astrological.png"
xdotool key --window "$options" Right
sleep 0.3
import -window "$options" "$shots/options-additional.png"

xdotool key --window "$options" alt+c
for _ in $(seq 50); do
  xwininfo -id "$options" 2>/dev/null | grep -q 'IsViewable' || break
  sleep 0.1
done
xwininfo -id "$options" 2>/dev/null | grep -q 'IsViewable' && fail "the Options window did not close"
grep -q '^Hints=1' "$work/app/Nivor.ini" || fail "closing the Options window saved no option values"

# File > Exit: the last item of the File menu.
xdotool mousemove --window "$main" 12 8 click 1
# The menu is a window of the program named after it (no other is, by now).
for _ in $(seq 100); do
  window_names | grep -qx 'Nivor' && break
  sleep 0.1
done
window_names | grep -qx 'Nivor' || fail "the File menu did not open"
sleep 0.2
xdotool key Up Return
status=0
for _ in $(seq 100); do
  kill -0 "$nivor_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$nivor_pid" 2>/dev/null; then
  fail "the program did not end after File > Exit"
fi
wait "$nivor_pid" || status=$?
nivor_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^ClientWidth=400' "$work/app/Nivor.ini" || fail "closing saved no window settings"

if [ "$update_docs" -eq 1 ]; then
  cp "$shots"/*.png "$root/docs/"
  echo "e2e: screenshots copied into docs/"
fi
echo "e2e: passed (screenshots in $shots)"
