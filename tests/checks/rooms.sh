#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the layout of src/: SRC/LIBRARY/ROOM/File. A file's folder names its library, lowest
# first: core (Qt Core only), text (Qt Gui's text layout, no widgets), gui (widgets). Within
# them the rooms, lowest first: platform, pages, frame, view, documents, markup, tools, app.
# An include may point to its own or a lower library and to its own or a lower room. Fails on a
# missing folder, on a folder it does not know, on a file outside a room, on a project header
# included with <...> or without its library's folder, and on a file that reaches above itself.
# `rooms.sh --folders` lists the folders it knows.
set -euo pipefail
libraries=(core text gui)
rooms=(platform pages frame view documents markup tools app)
folders=(
    core/platform core/pages core/documents core/markup core/tools core/app
    text/pages text/view
    gui/platform gui/frame gui/view gui/documents gui/markup gui/tools gui/app
)
if [ "${1:-}" = "--folders" ]; then
    printf '%s\n' "${folders[@]}"
    exit 0
fi
src=${1:?usage: rooms.sh SRC_DIR | --folders}
[ -d "$src" ] || { echo "rooms: no folder $src"; exit 1; }

rank() { # rank NAME LIST...: the position of NAME in LIST, or -1
    local name=$1 i=0
    shift
    for item in "$@"; do
        [ "$item" = "$name" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo -1
}
known() { [ "$(rank "$1" "${folders[@]}")" -ge 0 ]; }
# Qt's modules above Qt Core, named in an include such as <QtGui/QFont>; the libraries' links keep
# the unprefixed <QFont> out of core already.
qtAbove() { # qtAbove LIBRARY_RANK HEADER: the Qt module of HEADER a library of that rank may not use
    case "$2" in
    QtGui/* | QtOpenGL/* | QtPrintSupport/*) [ "$1" -lt 1 ] && echo "${2%%/*}" ;;
    QtWidgets/*) [ "$1" -lt 2 ] && echo QtWidgets ;;
    esac
    return 0
}

status=0
fail() {
    echo "$1"
    status=1
}

for folder in "${folders[@]}"; do
    [ -d "$src/$folder" ] || fail "$src/$folder: missing folder"
done
while IFS= read -r dir; do
    rel=${dir#"$src"/}
    case "$rel" in
    */*) known "$rel" || fail "$dir: a folder rooms.sh does not know" ;;
    *) [ "$(rank "$rel" "${libraries[@]}")" -ge 0 ] || fail "$dir: a folder rooms.sh does not know" ;;
    esac
done < <(find "$src" -mindepth 1 -type d | sort)

while IFS= read -r file; do
    rel=${file#"$src"/}
    lib=${rel%%/*}
    rest=${rel#*/}
    room=${rest%%/*}
    if [[ "$rel" != */*/* ]] || ! known "$lib/$room"; then
        [[ "$rel" == */* ]] && fail "$file: a source file outside a room"
        continue
    fi
    ownLib=$(rank "$lib" "${libraries[@]}")
    ownRoom=$(rank "$room" "${rooms[@]}")
    while IFS=: read -r line text; do
        [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
        kind=${BASH_REMATCH[1]}
        target=${BASH_REMATCH[2]}
        first=${target%%/*}
        if [ "$kind" = "<" ]; then
            if [ -e "$src/$target" ] || [ "$(rank "$first" "${libraries[@]}")" -ge 0 ] ||
                [ "$(rank "$first" "${rooms[@]}")" -ge 0 ]; then
                fail "$file:$line: a project header included with <...>: $text"
            fi
            module=$(qtAbove "$ownLib" "$target")
            [ -n "$module" ] && fail "$file:$line: $lib reaches $module: $text"
            continue
        fi
        # Files the build generates beside the source (moc).
        [[ "$target" == *.moc || "$target" == moc_* ]] && continue
        tlib=${target%%/*}
        trest=${target#*/}
        troom=${trest%%/*}
        if [[ "$target" != */*/* ]] || ! known "$tlib/$troom"; then
            fail "$file:$line: not a project path LIBRARY/ROOM/File: $text"
            continue
        fi
        if [ "$(rank "$tlib" "${libraries[@]}")" -gt "$ownLib" ]; then
            fail "$file:$line: $lib reaches $tlib: $text"
        elif [ "$(rank "$troom" "${rooms[@]}")" -gt "$ownRoom" ]; then
            fail "$file:$line: $room includes $troom, a room above it: $text"
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

[ "$status" -eq 0 ] && echo "rooms: every folder known, every include points down"
exit "$status"
