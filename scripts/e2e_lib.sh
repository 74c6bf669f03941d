# What the end-to-end scripts share; sourced, not run. The script sets
# e2e_name (the prefix of its lines) and e2e_default_deadline first, then
# calls e2e_start "$0" "$@" as its first step.
#
# Every command that waits on the X server has a time limit: a window that
# vanished must not leave a step waiting for ever (ImageMagick's import then
# waits for a mouse click). The whole run has a deadline too.

# The whole run has a deadline (NIVOR_E2E_DEADLINE seconds, the script's
# default otherwise): the script runs itself again under timeout, which ends
# it, and everything it started, when the time is up. Sets build (an absolute
# path), update_docs and shots from the arguments [BUILD_DIR] [--update-docs],
# and fails unless the build holds both programs.
e2e_start() {
  local script=$1
  shift
  if [ -z "${NIVOR_E2E_INNER:-}" ]; then
    local deadline=${NIVOR_E2E_DEADLINE:-$e2e_default_deadline}
    local status=0
    NIVOR_E2E_INNER=1 timeout --kill-after=15 "$deadline" "$script" "$@" || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      echo "$e2e_name: FAILED: the run passed its deadline of $deadline seconds" >&2
    fi
    exit "$status"
  fi
  build=build
  update_docs=0
  local arg
  for arg in "$@"; do
    case "$arg" in
      --update-docs) update_docs=1 ;;
      *) build=$arg ;;
    esac
  done
  build=$(cd "$build" && pwd)
  shots=$build/e2e
  mkdir -p "$shots"
  local program
  for program in nivor astrolog.exe; do
    [ -x "$build/bin/$program" ] || fail "$build/bin/$program is not built"
  done
}

fail() {
  echo "$e2e_name: FAILED: $*" >&2
  if [ -n "${work:-}" ] && [ -s "$work/nivor.log" ]; then
    echo "$e2e_name: the program's output ends:" >&2
    tail -n 20 "$work/nivor.log" >&2
  fi
  exit 1
}

xdo() { timeout 20 xdotool "$@"; }
xwi() { timeout 20 xwininfo "$@"; }
# Screenshot of window $1 into $shots/$2; a shot that fails or times out
# fails the run.
snap() {
  local status=0
  timeout 20 import -window "$1" "$shots/$2" || status=$?
  [ "$status" -eq 0 ] && [ -s "$shots/$2" ] ||
    fail "the screenshot $2 failed (import ended with status $status$([ "$status" -eq 124 ] && echo ', after 20 seconds'))"
}

# A display of our own, WIDTHxHEIGHT ($1): Xvfb takes a free number itself
# and writes it to descriptor 3 once it accepts connections, so neither
# another server starting at the same time nor a slow start can get in the
# way. Sets xvfb_pid and exports DISPLAY; needs $work.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display=""
  for _ in $(seq 100); do
    display=$(cat "$work/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
  export DISPLAY=":$display"
}

# Waits up to $2 seconds for a shown window of the program ($nivor_pid)
# whose name matches $1; prints its id.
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
  { xdo search --all --onlyvisible --pid "$nivor_pid" --name "^$1\$" 2>/dev/null || true; } | wc -l
}
