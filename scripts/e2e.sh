#!/usr/bin/env bash
# End-to-end check of the desktop program under Xvfb with the bundled engine:
# starts nivor in a fresh working folder with "Include Wheel chart" on, waits
# for the start-up calculation, checks that the caption became the civil date
# text, calculates again with F5, takes screenshots of the main window and of
# each Options page (Ctrl+Tab from the first focus), closes the Options window
# with Esc (which saves the option values), opens the planetary hours window
# and the engine output window with its chart window and takes their
# screenshots, closes the hours window with Esc, converts a small batch through
# the File > Batch file dialogs, the progress dialog and the summary box,
# closes the program (which saves the window's settings), and checks both
# saves and a clean exit.
#
#   scripts/e2e.sh [BUILD_DIR] [--update-docs]
#
# BUILD_DIR (default build) holds bin/nivor and bin/astrolog.exe. Screenshots
# go to BUILD_DIR/e2e/; with --update-docs they are copied into docs/ too.
# The program runs as a copy in a temporary folder, so its settings file
# (beside the program) never lands in the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

e2e_name=e2e
e2e_default_deadline=300
# shellcheck source=scripts/e2e_lib.sh
. "$root/scripts/e2e_lib.sh"
e2e_start "$0" "$@"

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
# Ends what is still running and waits for it, so that nothing is left
# behind, not even a finished process nobody collected.
cleanup() {
  for pid in $nivor_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by the deadline (or by hand): clean up on the way out.
trap 'exit 143' TERM INT

# A fresh start takes the machine's zone and its city: the pictures show a
# named zone (Chicago) whatever zone the machine runs in.
export TZ=America/Chicago

mkdir -p "$work/app" "$work/run/astrolog" "$shots"
rm -f "$shots"/*.png # no picture of an earlier run goes into docs/
cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$work/app/"
# The settings file beside the program, as the program writes it (CR LF):
# every Calculate also draws the wheel chart.
printf '[nivor]\r\nWheel Chart=1\r\n' >"$work/app/Nivor.ini"

start_xvfb 1600x1000

# The program's top-level windows, shown or not, one name a line.
window_names() {
  xwi -root -children | sed -n 's/^ *0x[0-9a-f]* "\(.*\)": ("nivor" "Nivor").*/\1/p'
}

# The program's shown top-level windows, one name a line.
shown_window_names() {
  xwi -root -children |
    sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": ("nivor" "Nivor").*/\1 \2/p' |
    while read -r id name; do
      if xwi -id "$id" 2>/dev/null | grep -q 'IsViewable'; then echo "$name"; fi
    done
}

# Waits for an open menu: a shown window of the program named after it. (A
# menu has its name only in _NET_WM_NAME, which xdotool search does not read.)
wait_menu() {
  for _ in $(seq 50); do
    # grep reads to the end: with pipefail an early exit would fail the pipe.
    shown_window_names | grep -x 'Nivor' >/dev/null && return 0
    sleep 0.1
  done
  fail "the $1 menu did not open: shown windows are: $(shown_window_names | tr '\n' '|')"
}

# Waits up to $2 seconds until window $1 is no longer shown; fails with $3.
wait_hidden() {
  for _ in $(seq $(($2 * 10))); do
    xwi -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "$3"
}

# Key combinations sent to a window leave their keys down on the server: let
# go of them, so that the next key comes alone (an Esc after Ctrl+Tab would
# arrive as Ctrl+Esc, and a typed "o" after Alt+O would be lost).
release_modifiers() {
  xdo keyup ctrl alt shift a b o v Tab 2>/dev/null || true
}

# Sends key $2 to window $1 that the key closes: the window may be gone
# before the key's release reaches it, which is no failure (wait_hidden
# checks the outcome), and the key is then let go of on the server.
closing_key() {
  xdo windowfocus --sync "$1" 2>/dev/null || true
  xdo key --window "$1" "$2" 2>/dev/null || true
  xdo keyup "$2" 2>/dev/null || true
}

# Chooses item $1 (its underlined letter) of the View menu of the main window.
view_menu() {
  # Without a window manager nothing has the keyboard focus: give it to the
  # main window, then Alt+V opens the View menu of the menu bar.
  xdo windowfocus --sync "$main"
  xdo key --window "$main" alt+v
  release_modifiers
  wait_menu View
  sleep 0.2
  xdo key "$1"
}

# Screenshot of window $1 into $2: raised first, since without a window
# manager a covered part would be captured as whatever lies on top of it.
shoot() {
  xdo windowraise "$1"
  sleep 0.4
  snap "$1" "$2"
}

cd "$work/run"
"$work/app/nivor" >"$work/nivor.log" 2>&1 &
nivor_pid=$!

main=$(wait_window ' e\.v\. ' 30) || fail "no calculation: windows are: $(window_names | tr '\n' '|')"
caption=$(xdo getwindowname "$main")
echo "e2e: caption after the start-up calculation: '$caption'"
year=$(date +%Y)
case "$caption" in
  *"$year"*" e.v. "*) ;;
  *) fail "the caption '$caption' is not the civil date text of today" ;;
esac
# The bundled engine serves over a pipe: no file is written for a calculation.
[ ! -e astrolog/chart.txt ] || fail "a calculation with the bundled engine wrote astrolog/chart.txt"
if [ "$(window_names | grep -cv '^Nivor$')" -ne 1 ]; then
  fail "unexpected windows (a message box?): $(window_names | tr '\n' '|')"
fi

# F5 calculates again: the caption still holds today's civil date and no box
# is shown.
xdo windowfocus --sync "$main"
xdo key --window "$main" F5
sleep 1
case "$(xdo getwindowname "$main")" in
  *"$year"*" e.v. "*) ;;
  *) fail "after F5 the caption is not the civil date text of today" ;;
esac
if [ "$(window_names | grep -cv '^Nivor$')" -ne 1 ]; then
  fail "F5 showed unexpected windows (a message box?): $(window_names | tr '\n' '|')"
fi

sleep 1.5 # one clock tick in the status bar
snap "$main" main-window.png

# Without a window manager nothing has the keyboard focus: give it to the
# main window, then Alt+O is the Options command of the menu bar.
xdo windowfocus --sync "$main"
xdo key --window "$main" alt+o
release_modifiers
options=$(wait_window '^Options$' 10) || fail "the Options window did not open"
sleep 0.5
# The focus starts on the first page's checked choice, inside the tab control:
# Ctrl+Tab shows the next page.
xdo windowfocus --sync "$options"
options_page() {
  if [ "$1" -gt 0 ]; then
    xdo key --window "$options" ctrl+Tab
    release_modifiers
  fi
  sleep 0.3
  snap "$options" "options-$2.png"
}
options_page 0 formatting
options_page 1 astrological
options_page 1 additional
for pair in formatting:astrological astrological:additional; do
  differ=$(compare -metric AE "$shots/options-${pair%:*}.png" "$shots/options-${pair#*:}.png" null: 2>&1 || true)
  [ "${differ%% *}" -gt 1000 ] 2>/dev/null ||
    fail "the Options pages ${pair/:/ and } look alike ($differ pixels differ): Ctrl+Tab missed"
done

closing_key "$options" Escape
wait_hidden "$options" 5 "Esc did not close the Options window"
grep -q '^Hints=1' "$work/app/Nivor.ini" || fail "closing the Options window saved no option values"
grep -q '^Wheel Chart=1' "$work/app/Nivor.ini" || fail "the Options window lost \"Include Wheel chart\""

# View > Planetary hours chart: calculates again, then shows the window.
rm -f astrolog/riseset.txt astrolog/risesetn.txt
view_menu p
hours=$(wait_window '^Planetary Hours ' 30) ||
  fail "the planetary hours window did not open: shown windows are: $(shown_window_names | tr '\n' '|')"
hours_title=$(xdo getwindowname "$hours")
echo "e2e: planetary hours window: '$hours_title'"
main_title=$(xdo getwindowname "$main")
[ "$hours_title" = "Planetary Hours ${main_title% — Nivor}" ] ||
  fail "the planetary hours window's caption '$hours_title' is not made from the main window's"
for listing in astrolog/riseset.txt astrolog/risesetn.txt; do
  [ ! -e "$listing" ] || fail "the planetary hours with the bundled engine wrote $listing"
done
shoot "$hours" planetary-hours.png

# View > Astrolog data window: the output window and, with the wheel chart
# on, the chart window drawn from the engine's metafile.
view_menu a
output=$(wait_window '^Astrolog Output$' 10) ||
  fail "the output window did not open: shown windows are: $(shown_window_names | tr '\n' '|')"
chart=$(wait_window '^Chart$' 10) ||
  fail "the chart window did not open: shown windows are: $(shown_window_names | tr '\n' '|')"
# The output window opens centred, over the chart window: move it beside it.
xdo windowmove --sync "$output" 840 120
shoot "$output" output-window.png
shoot "$chart" chart-window.png
# Main window, planetary hours, output and chart, and nothing else (no box
# with an error of the output command).
shown=$(shown_window_names)
[ "$(echo "$shown" | wc -l)" -eq 4 ] || fail "unexpected windows (a message box?): $(echo "$shown" | tr '\n' '|')"

# Esc closes the planetary hours window.
xdo windowfocus --sync "$hours"
closing_key "$hours" Escape
wait_hidden "$hours" 5 "Esc did not close the planetary hours window"

# File > Batch (Ctrl+B): the open-file dialog, the save-file dialog, each
# answered with a name in the folder they start in (the current one, as none
# is stored yet), then the summary box. The output's name shares no first
# letter with a file there, so that no completion list takes the Return.
printf 'Ann,first,5/20/2024,3:07PM,5,0W10,51N30\r\nBob,second,5/21/2024,11:59PM,-1,2E21,48N52\r\n' >batch-in.csv
# Types a full file name into the file dialog named $1 and confirms it.
answer_file_dialog() {
  local dialog
  dialog=$(wait_window "^$1\$" 10) ||
    fail "the $1 dialog did not open: shown windows are: $(shown_window_names | tr '\n' '|')"
  sleep 0.5
  xdo windowfocus --sync "$dialog"
  xdo key --window "$dialog" ctrl+a
  release_modifiers
  xdo type --window "$dialog" --delay 60 "$2"
  sleep 0.5
  closing_key "$dialog" Return
  wait_hidden "$dialog" 10 "the $1 dialog did not close"
}
xdo windowfocus --sync "$main"
xdo key --window "$main" ctrl+b
release_modifiers
answer_file_dialog 'Batch input' batch-in.csv
answer_file_dialog 'Batch output' results.csv
summary=$(wait_window '^Nivor$' 30) ||
  fail "no summary after the batch: shown windows are: $(shown_window_names | tr '\n' '|')"
shoot "$summary" batch-summary.png
xdo windowfocus --sync "$summary"
closing_key "$summary" Return
wait_hidden "$summary" 5 "the summary box did not close"
# Two rows of the seven fields and the four parts, each followed by a comma.
[ "$(awk -F, 'NF == 12' results.csv 2>/dev/null | wc -l)" -eq 2 ] ||
  fail "the batch wrote no two results: $(head -c 300 results.csv 2>/dev/null)"
grep -q '^Batch Output Folder=' "$work/app/Nivor.ini" || fail "the batch did not remember its folder"

# File > Exit: the last item of the File menu.
xdo windowraise "$main"
sleep 0.2
xdo mousemove --window "$main" 12 8 click 1
wait_menu File
sleep 0.2
xdo key Up Return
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
