#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a room of src/ includes a header of a room above it. The rooms, lowest first:
# platform, frame, documents, markup, tools, app.
set -euo pipefail
src=${1:?usage: rooms.sh SRC_DIR}
rooms=(platform frame documents markup tools app)
rank() {
    local i
    for i in "${!rooms[@]}"; do
        [ "${rooms[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
status=0
for room in "${rooms[@]}"; do
    own=$(rank "$room")
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
        r=$(rank "$target")
        if [ "$r" -lt 0 ] || [ "$r" -gt "$own" ]; then
            echo "$file:$line: $room includes $target: $text"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$src/$room" || true)
done
[ "$status" -eq 0 ] && echo "rooms: every include points down"
exit "$status"
