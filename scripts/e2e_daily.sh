#!/usr/bin/env bash
# The daily-use check: nivor under Xvfb with a window manager (openbox), run
# as an unprivileged user on a computer set to UTC, with the Options zone
# America/New_York at 74W00 40N42. Checks that Ctrl+T gives New York's clock
# time (the caption's time against `TZ=America/New_York date`), takes a
# screenshot of the main window with the place in its status bar, then
# removes the engine and checks that F5 shows no date (the caption is the
# program's name alone) and exactly one message box.
#
#   scripts/e2e_daily.sh [BUILD_DIR] [--update-docs]
#
# Every command that waits on the X server runs under `timeout 20`, and the
# whole run has a deadline (NIVOR_E2E_DEADLINE seconds, 240 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${NIVOR_E2E_INNER:-}" ]; then
  deadline=${NIVOR_E2E_DEADLINE:-240}
  status=0
  NIVOR_E2E_INNER=1 timeout --kill-after=15 "$deadline" "$0" "$@" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "e2e-daily: FAILED: the run passed its deadline of $deadline seconds" >&2
  fi
  exit "$status"
fi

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
  echo "e2e-daily: FAILED: $*" >&2
  if [ -n "${work:-}" ] && [ -s "$work/nivor.log" ]; then
    echo "e2e-daily: the program's output ends:" >&2
    tail -n 20 "$work/nivor.log" >&2
  fi
  exit 1
}

for program in nivor astrolog.exe; do
  [ -x "$build/bin/$program" ] || fail "$build/bin/$program is not built"
done
for tool in Xvfb xdotool xwininfo import openbox; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done

xdo() { timeout 20 xdotool "$@"; }
xwi() { timeout 20 xwininfo "$@"; }
snap() {
  local status=0
  timeout 20 import -window "$1" "$shots/$2" || status=$?
  [ "$status" -eq 0 ] && [ -s "$shots/$2" ] || fail "the screenshot $2 failed (import status $status)"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/nivor-daily-XXXXXX")
chmod 755 "$work"
xvfb_pid=""
wm_pid=""
nivor_pid=""
cleanup() {
  for pid in $nivor_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

user_folder() {
  mkdir -p "$1"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$1"; fi
  chmod 700 "$1"
}

mkdir -p "$work/app" "$shots"
cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$work/app/"
chmod -R a+rX "$work/app"
for f in home config runtime run; do user_folder "$work/$f"; done
mkdir -p "$work/config/nivor"
# The Options zone New York with its place; the short date and time in the
# caption.
printf '[nivor]\r\nTime Zone=America/New_York\r\nLongitude=74W00\r\nLatitude=40N42\r\nDateFormat=0\r\nTimeFormat=0\r\n' \
  >"$work/config/nivor/Nivor.ini"
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$work/config"; fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
  display=$(cat "$work/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=":$display"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

wait_window() {
  local id=""
  for _ in $(seq $(($2 * 10))); do
    id=$(xdo search --all --onlyvisible --pid "$nivor_pid" --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# The program's shown windows named exactly $1, counted.
count_shown() {
  xdo search --all --onlyvisible --pid "$nivor_pid" --name "^$1\$" 2>/dev/null | wc -l
}

cd "$work/run"
user=()
[ "$(id -u)" -eq 0 ] && user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
# setpriv and env exec what follows in place, so the pid is the program's own.
"${user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" TZ=UTC LC_ALL=C.UTF-8 \
  "$work/app/nivor" >"$work/nivor.log" 2>&1 &
nivor_pid=$!

main=$(wait_window ' e\.v\.' 30) || fail "no start-up calculation"
echo "e2e-daily: caption at start: '$(xdo getwindowname "$main")'"

# Keys go to the active window, as a user's would: the window manager
# activates the main window first.
press() {
  main=$(wait_window "$1" 10) || fail "the main window ($1) is not shown"
  xdo windowactivate --sync "$main" 2>/dev/null || xdo windowfocus --sync "$main" || true
  sleep 0.3
  xdo key "$2"
}

# Ctrl+T: the caption's time is New York's clock time now.
press ' e\.v\.' ctrl+t
sleep 1.5
caption=$(xdo getwindowname "$main")
shown=$(echo "$caption" | grep -oE '[0-9]{1,2}:[0-9]{2} ?[AP]M' | head -1 | tr -d ' ')
ok=0
for offset in -60 0 60; do
  expected=$(TZ=America/New_York date -d "@$(($(date +%s) + offset))" '+%-I:%M%p')
  [ "$shown" = "$expected" ] && ok=1
done
[ "$ok" -eq 1 ] ||
  fail "Ctrl+T gave '$caption', not New York's clock time $(TZ=America/New_York date '+%-I:%M%p')"
echo "e2e-daily: Ctrl+T on a UTC computer gave New York's time: '$caption'"
sleep 1.2 # a clock tick with the zone named in the status bar
snap "$main" daily-main-window.png

# The engine removed: F5 shows no date and one message.
rm -f "$work/app/astrolog.exe"
press ' e\.v\.' F5
box=""
for _ in $(seq 100); do
  [ "$(count_shown Nivor)" -ge 2 ] && break
  sleep 0.1
done
sleep 1.5 # a second box would be up by now
boxes=$(count_shown Nivor)
[ "$(xdo getwindowname "$main")" = "Nivor" ] ||
  fail "with the engine removed the caption still shows a date: '$(xdo getwindowname "$main")'"
[ "$boxes" -eq 2 ] || fail "with the engine removed F5 gave $((boxes - 1)) message boxes, not one"
for id in $(xdo search --all --onlyvisible --pid "$nivor_pid" --name '^Nivor$'); do
  [ "$id" != "$main" ] && box=$id
done
snap "$main" daily-no-engine.png
xdo windowactivate --sync "$box" 2>/dev/null || true
sleep 0.3
xdo key Return
sleep 1
[ "$(count_shown Nivor)" -eq 1 ] || fail "a second message box followed the first"
echo "e2e-daily: with the engine removed, F5 showed no date and one message"

if [ "$update_docs" -eq 1 ]; then
  cp "$shots/daily-main-window.png" "$root/docs/"
  echo "e2e-daily: screenshot copied into docs/"
fi
echo "e2e-daily: passed"
