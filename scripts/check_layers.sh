#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The folders of
# src/ in layers, lowest first; folders on one line share a layer and do not
# include one another. Test code may also include src/testing/, the shared
# test helpers, which stand above everything.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(
  "platform"
  "options"
  "bridge"
  "calc"
  "hours batch metafile"
  "qt"
  "views"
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

while IFS=: read -r file line text; do
  from=${file#src/}
  from=${from%%/*}
  to=$(sed -E 's/.*#include "([a-z_0-9]+)\/.*/\1/' <<<"$text")
  [ "$from" = "$to" ] && continue
  if [ -z "${rank[$to]+set}" ]; then
    continue # not a folder of src/ (a generated or system header)
  fi
  if [ "$to" = testing ]; then
    case "$file" in
      */tests/* | */fuzz/* | src/testing/*) continue ;;
    esac
    echo "$file:$line: only test code includes src/testing/"
    status=1
    continue
  fi
  if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "$file:$line: src/$from includes src/$to, which is not below it"
    status=1
  fi
done < <(grep -rnE '^\s*#\s*include "[a-z_0-9]+/' src --include='*.h' --include='*.cpp' || true)

[ "$status" -eq 0 ] && echo "layers: every include points downwards"
exit "$status"
