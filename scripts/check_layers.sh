#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The folders of
# src/ in layers, lowest first; folders on one line share a layer and do not
# include one another. Test code may also include src/testing/, the shared
# test helpers, which stand above everything; a folder's own test helpers
# (FOLDER/tests/...) are included by that folder's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(
  "platform"
  "options"
  "bridge"
  "calc"
  "hours batch metafile"
  "qt"
  "cli views"
  "app"
  "testing"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do
    rank[$folder]=$i
  done
done

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${rank[$folder]+set}" ]; then
    echo "layers: src/$folder is in no layer (add it to scripts/check_layers.sh)"
    status=1
  fi
done

# One grep over the tree lists the include lines; bash reads them, no process
# per line, so that the check stays well under a second on a busy machine.
include_re='^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_0-9]+)/([^"]*)"'
while IFS= read -r hit; do
  [[ $hit =~ $include_re ]] || continue
  file=${BASH_REMATCH[1]}
  line=${BASH_REMATCH[2]}
  to=${BASH_REMATCH[3]}
  rest=${BASH_REMATCH[4]}
  from=${file#src/}
  from=${from%%/*}
  if [[ $rest == tests/* && $to != "$from" ]]; then
    echo "$file:$line: includes src/$to/$rest, a test helper of another folder (move it to src/testing/)"
    status=1
    continue
  fi
  [ "$from" = "$to" ] && continue
  [ -z "${rank[$to]+set}" ] && continue # not a folder of src/ (a generated or system header)
  if [ "$to" = testing ]; then
    case "$file" in
      */tests/* | */fuzz/* | src/testing/*) ;;
      *)
        echo "$file:$line: only test code includes src/testing/"
        status=1
        ;;
    esac
    continue
  fi
  if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "$file:$line: src/$from includes src/$to, which is not below it"
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_0-9]+/' src --include='*.h' --include='*.cpp' || true)

[ "$status" -eq 0 ] && echo "layers: every include points downwards"
exit "$status"
