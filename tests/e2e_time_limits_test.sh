#!/usr/bin/env bash
# The end-to-end check never waits without a limit: every command of
# scripts/e2e.sh that talks to the X server (xdotool, xwininfo, import) runs
# under `timeout`, through the script's xdo, xwi and snap helpers, and the
# whole run has a deadline. Fails naming each line that breaks this.
set -euo pipefail
script=${1:-$(dirname "$0")/../scripts/e2e.sh}
bad=$(grep -nE '(^|[^-_[:alnum:]])(xdotool|xwininfo|import) ' "$script" |
  grep -vE '^[0-9]+:\s*#' |
  grep -vE 'command -v|timeout 20 (xdotool|xwininfo|import) |fail "|for tool in' || true)
if [ -n "$bad" ]; then
  echo "X commands without a time limit in $script:"
  echo "$bad"
  exit 1
fi
grep -q 'timeout --kill-after=15 "$deadline"' "$script" || {
  echo "$script has no deadline for the whole run"
  exit 1
}
grep -q 'fail "the screenshot' "$script" || {
  echo "$script does not fail on a failed screenshot"
  exit 1
}
echo "every X command of $script has a time limit"
