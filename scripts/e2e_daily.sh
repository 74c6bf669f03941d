#!/usr/bin/env bash
# The daily-use check: nivor under Xvfb with a window manager (openbox) on a
# small screen (1024x600), run as an unprivileged user on a computer set to
# UTC, with the Options zone America/New_York at 74W00 40N42, and with the
# accessibility bus that screen readers read. Checks that
#  - every window it opens lies wholly on the screen, frame and title bar
#    included;
#  - Ctrl+T gives New York's clock time (the caption's time against
#    `TZ=America/New_York date`); the place is shown in the main window;
#    a screenshot of the main window with the
#    place in its status bar;
#  - the planetary hours window (Ctrl+H) tells the hour in force that an
#    almanac gives for New York at that instant (scripts/e2e_almanac.py, on
#    PyEphem), read from the AT-SPI tree as a screen reader gets it;
#  - a date typed into the date picker (ISO form) and F5 keep the hours
#    window open, and it shows the new day;
#  - on a second computer zone east of Greenwich (Europe/Berlin, de_DE) the
#    civil date read from the window stays the picked date through several
#    F5, Ctrl+T and typed dates;
#
#   scripts/e2e_daily.sh [BUILD_DIR] [--update-docs]
#
# Every command that waits on the X server runs under `timeout 20`, and the
# whole run has a deadline (NIVOR_E2E_DEADLINE seconds, 240 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

e2e_name=e2e-daily
e2e_default_deadline=240
# shellcheck source=scripts/e2e_lib.sh
. "$root/scripts/e2e_lib.sh"
e2e_start "$0" "$@"

for tool in Xvfb xdotool xwininfo xprop import openbox dbus-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done
/usr/bin/python3 -c 'import ephem, gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  fail "PyEphem or the AT-SPI bindings are missing: run scripts/setup.sh"


work=$(mktemp -d "${TMPDIR:-/tmp}/nivor-daily-XXXXXX")
chmod 755 "$work"
xvfb_pid=""
wm_pid=""
nivor_pid=""
bus_pid=""
cleanup() {
  for pid in $nivor_pid $bus_pid $wm_pid $xvfb_pid; do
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
cp "$build/bin/nivor" "$build/bin/astrolog.exe" "$root/scripts/e2e_atspi.py" "$work/app/"
chmod -R a+rX "$work/app"
for f in home config runtime run; do user_folder "$work/$f"; done
mkdir -p "$work/config/nivor"
# The Options zone New York with its place; the short date and time in the
# caption.
printf '[nivor]\r\nTime Zone=America/New_York\r\nLongitude=74W00\r\nLatitude=40N42\r\nDateFormat=0\r\nTimeFormat=0\r\n' \
  >"$work/config/nivor/Nivor.ini"
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$work/config"; fi

screen_width=1024
screen_height=600
start_xvfb "${screen_width}x$screen_height"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# Fails unless window $1 ($2 names it) lies wholly on the screen with the
# frame the window manager gave it (_NET_FRAME_EXTENTS: left, right, top,
# bottom), so that its title bar can be reached.
on_screen() {
  local geometry x y w h extents left right top bottom
  geometry=$(xwi -id "$1")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
  w=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
  h=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
  extents=$(timeout 20 xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
  if [ $((x - left)) -lt 0 ] || [ $((y - top)) -lt 0 ] ||
    [ $((x + w + right)) -gt "$screen_width" ] || [ $((y + h + bottom)) -gt "$screen_height" ]; then
    fail "$2 is not wholly on the ${screen_width}x$screen_height screen: ${w}x$h at $x,$y, frame $extents"
  fi
  echo "e2e-daily: $2 on the screen: ${w}x$h at $x,$y, frame $extents"
}

cd "$work/run"
user=()
[ "$(id -u)" -eq 0 ] && user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
# The user's clean environment; with the session bus once it runs.
user_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config"
  XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" TZ=UTC LC_ALL=C.UTF-8)
as_user() { "${user[@]}" "${user_env[@]}" "$@"; }
# The user's session bus, and on it the accessibility bus that screen readers
# read (started by asking for its address, so that it is up before the
# program looks for it).
as_user dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus" 2>"$work/bus.log" ||
  fail "the session bus did not start: $(cat "$work/bus.log")"
bus_pid=$(sed -n 2p "$work/bus")
user_env+=(DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$work/bus")")
timeout 20 "${user[@]}" "${user_env[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus \
  /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || fail "the accessibility bus did not start"
# What a screen reader reads of the program (see scripts/e2e_atspi.py).
atspi() { timeout 20 "${user[@]}" "${user_env[@]}" /usr/bin/python3 "$work/app/e2e_atspi.py" "$@"; }
# The first name in the program's tree that matches $1, waited for up to 10
# seconds; empty when none came.
atspi_name() {
  local name=""
  for _ in $(seq 50); do
    name=$(atspi tree | cut -f3 | grep -m1 "$1" || true)
    [ -n "$name" ] && break
    sleep 0.2
  done
  echo "$name"
}
# setpriv and env exec what follows in place, so the pid is the program's own.
"${user[@]}" "${user_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/app/nivor" \
  >"$work/nivor.log" 2>&1 &
nivor_pid=$!

main=$(wait_window ' e\.v\.' 30) || fail "no start-up calculation"
echo "e2e-daily: caption at start: '$(xdo getwindowname "$main")'"
on_screen "$main" "the main window"

# Keys go to the active window, as a user's would: the window manager
# activates the main window first.
# (The hours window's caption holds the main window's, so the main window is
# known by its id, not its caption.)
press() {
  xdo windowactivate --sync "$main" 2>/dev/null || xdo windowfocus --sync "$main" || true
  sleep 0.3
  xdo key "$1"
}

# Ctrl+T: the caption's time is New York's clock time now.
press ctrl+t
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
place=$(atspi_name '74W00 40N42')
[[ "$place" == *New\ York* ]] || fail "the main window does not show the place: '$place'"
echo "e2e-daily: the place in the main window: '$place'"
sleep 1.2 # a clock tick with the zone named in the status bar
snap "$main" daily-main-window.png

# Ctrl+H: the hour in force is the almanac's for New York at this instant.
press ctrl+h
hours=$(wait_window '^Planetary Hours' 10) || fail "Ctrl+H opened no planetary hours window"
on_screen "$hours" "the planetary hours window"
told=$(atspi_name '^Now: ')
[ -n "$told" ] || fail "the planetary hours window tells no hour in force: $(atspi tree | cut -f2,3 | tr '\n' '|')"
read -r ruler margin < <(/usr/bin/python3 "$root/scripts/e2e_almanac.py" 40:42 -74:00 America/New_York)
shown=$(sed -n 's/.*the hour of \([A-Za-z]*\),.*/\1/p' <<<"$told")
if [ "$shown" != "$ruler" ]; then
  # Almanacs and engines differ in sunrise by a minute or so: within two
  # minutes of the hour's end the neighbouring hour is as right.
  awk "BEGIN { exit !($margin < 2) }" ||
    fail "the hours window says '$told'; an almanac gives the hour of $ruler ($margin minutes from its ends)"
  echo "e2e-daily: at an hour's edge ($margin minutes): told '$told', the almanac's $ruler"
else
  echo "e2e-daily: the hour in force is the almanac's: '$told'"
fi
snap "$hours" daily-planetary-hours.png

# A date typed into the picker and F5: the hours window stays open for the
# new day.
xdo windowactivate --sync "$main" 2>/dev/null || xdo windowfocus --sync "$main" || true
atspi focus Date || fail "the date picker cannot take the focus"
sleep 0.3
xdo key ctrl+a
xdo type --delay 50 2024-12-24
xdo key F5
heading=$(atspi_name '^Hours from sunrise on .*2024')
[ "$(count_shown 'Planetary Hours.*')" -ge 1 ] || fail "F5 closed the planetary hours window"
[[ "$heading" == *Tuesday* && "$heading" == *24* && "$heading" == *December* ]] ||
  fail "after F5 for 2024-12-24 the hours window shows '$heading'"
echo "e2e-daily: F5 kept the hours window open for the new day: '$heading'"


# East of Greenwich: a computer set to Europe/Berlin under de_DE, the zone in
# use Berlin's. The civil date read from the window (the caption of each
# calculation) is the date of the pickers, after several F5, Ctrl+T and typed
# dates.
# (The first program ends first: the screen reader's view names one Nivor.)
kill "$nivor_pid" 2>/dev/null || true
wait "$nivor_pid" 2>/dev/null || true
cp "$build/bin/astrolog.exe" "$work/app/"
user_folder "$work/config-east"
mkdir -p "$work/config-east/nivor"
printf '[nivor]\r\nTime Zone=Europe/Berlin\r\nLongitude=13E24\r\nLatitude=52N31\r\nDateFormat=0\r\nTimeFormat=0\r\n' \
  >"$work/config-east/nivor/Nivor.ini"
if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$work/config-east"; fi
east_env=("${user_env[@]}" XDG_CONFIG_HOME="$work/config-east" TZ=Europe/Berlin LC_ALL=de_DE.UTF-8)
"${user[@]}" "${east_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/app/nivor" \
  >"$work/nivor-east.log" 2>&1 &
nivor_pid=$!
east=$(wait_window ' e\.v\.' 30) || fail "no start-up calculation on a Berlin computer"
berlin_today() { TZ=Europe/Berlin date -d "@$(($(date +%s) + ${1:-0}))" '+%d.%m.%Y'; }
# The caption's date is $1 (or Berlin's date a minute either side for "today").
caption_date_is() {
  local caption
  caption=$(xdo getwindowname "$east")
  if [ "$1" = today ]; then
    [[ "$caption" == *"$(berlin_today -60)"* || "$caption" == *"$(berlin_today 60)"* ]] && return 0
  else
    [[ "$caption" == *"$1"* ]] && return 0
  fi
  fail "on a Berlin computer after $2 the window shows '$caption', not the date $1"
}
press_east() {
  xdo windowactivate --sync "$east" 2>/dev/null || xdo windowfocus --sync "$east" || true
  sleep 0.3
  xdo key "$1"
  sleep 1.2
}
caption_date_is today "the start"
for step in F5 F5 F5 ctrl+t F5 ctrl+t; do
  press_east "$step"
  caption_date_is today "$step"
done
xdo windowactivate --sync "$east" 2>/dev/null || xdo windowfocus --sync "$east" || true
for typed in 24.12.2024 01.03.2024; do
  atspi focus Date || fail "the date picker cannot take the focus"
  sleep 0.3
  xdo key ctrl+a
  xdo type --delay 50 "$typed"
  xdo key Return
  sleep 1.2
  caption_date_is "$typed" "typing $typed and Return"
  press_east F5
  press_east F5
  caption_date_is "$typed" "typing $typed and two F5"
done
echo "e2e-daily: on a Berlin computer (de_DE) the date stayed through F5, Ctrl+T and typed dates: '$(xdo getwindowname "$east")'"
snap "$east" daily-east-of-greenwich.png

if [ "$update_docs" -eq 1 ]; then
  cp "$shots/daily-main-window.png" "$shots/daily-planetary-hours.png" "$root/docs/"
  echo "e2e-daily: screenshots copied into docs/"
fi
echo "e2e-daily: passed"
