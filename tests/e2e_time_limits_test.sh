#!/usr/bin/env bash
# The end-to-end check never waits without a limit: every command of an e2e
# script (and of scripts/e2e_lib.sh, which it sources) that talks to the X
# server (xdotool, xwininfo, import) runs under `timeout`, through the xdo,
# xwi and snap helpers, and the whole run has a deadline. Fails naming each
# line that breaks this.
set -euo pipefail
script=${1:-$(dirname "$0")/../scripts/e2e.sh}
files=("$script")
lib=$(dirname "$script")/e2e_lib.sh
if grep -q 'scripts/e2e_lib.sh"' "$script"; then
  files+=("$lib")
  grep -q '^e2e_start "$0" "$@"' "$script" || {
    echo "$script does not start through e2e_start (the deadline)"
    exit 1
  }
fi
bad=$(grep -nHE '(^|[^-_[:alnum:]])(xdotool|xwininfo|import) ' "${files[@]}" |
  grep -vE '^[^:]+:[0-9]+:\s*#' |
  grep -vE 'command -v|timeout 20 (xdotool|xwininfo|import) |fail "|for tool in|python3 -c' || true)
if [ -n "$bad" ]; then
  echo "X commands without a time limit:"
  echo "$bad"
  exit 1
fi
grep -q 'timeout --kill-after=15 "$deadline"' "${files[@]}" || {
  echo "$script has no deadline for the whole run"
  exit 1
}
grep -q 'fail "the screenshot' "${files[@]}" || {
  echo "$script does not fail on a failed screenshot"
  exit 1
}
echo "every X command of $script has a time limit"
