#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows that rooms.sh fails on each fault it is there for: one small tree per case, made sound
# and then broken in one place.
set -euo pipefail
rooms=${1:?usage: rooms_test.sh ROOMS_SH}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sound tree: a header in every folder rooms.sh knows, and a core file that includes downward.
sound() {
    rm -rf "$work/src"
    local folder
    while IFS= read -r folder; do
        mkdir -p "$work/src/$folder"
        printf '#pragma once\n' >"$work/src/$folder/${folder//\//_}.h"
    done < <(bash "$rooms" --folders)
    printf '#include "core/tools/Low.h"\n#include "core/platform/core_platform.h"\n#include <QString>\n#include "Low.moc"\n' \
        >"$work/src/core/tools/Low.cpp"
    printf '#include "text/view/text_view.h"\n#include "core/app/core_app.h"\n#include <QtGui/QFont>\n' \
        >"$work/src/gui/app/High.cpp"
}

# name | what breaks the tree (run in src) | what the failure says
cases=(
    "missing folder|rm -r gui/view|gui/view: missing folder"
    "unknown room|mkdir gui/widgets|gui/widgets: a folder rooms.sh does not know"
    "unknown library|mkdir ui|ui: a folder rooms.sh does not know"
    "folder below a room|mkdir core/tools/more|core/tools/more: a folder rooms.sh does not know"
    "file outside a room|touch core/Loose.cpp|core/Loose.cpp: a source file outside a room"
    "project header in <>|echo '#include <core/platform/core_platform.h>' >>gui/app/High.cpp|a project header included with <...>"
    "old room path in <>|echo '#include <platform/Files.h>' >>gui/app/High.cpp|a project header included with <...>"
    "header without its library|echo '#include \"platform/Files.h\"' >>gui/app/High.cpp|not a project path"
    "core reaches the ui|echo '#include \"gui/platform/gui_platform.h\"' >>core/tools/Low.cpp|core reaches gui"
    "core reaches the text layout|echo '#include \"text/view/text_view.h\"' >>core/app/core_app.h|core reaches text"
    "core reaches Qt Widgets|echo '#include <QtWidgets/QWidget>' >>core/tools/Low.cpp|core reaches QtWidgets"
    "text reaches Qt Widgets|echo '#include <QtWidgets/QWidget>' >>text/view/text_view.h|text reaches QtWidgets"
    "a room includes one above it|echo '#include \"core/app/core_app.h\"' >>core/tools/Low.cpp|tools includes app, a room above it"
    "the view includes documents|echo '#include \"gui/documents/gui_documents.h\"' >>gui/view/gui_view.h|view includes documents, a room above it"
)

failed=0
sound
if ! out=$(bash "$rooms" "$work/src" 2>&1); then
    echo "FAIL sound tree: $out"
    failed=1
fi
for c in "${cases[@]}"; do
    IFS='|' read -r name breakIt says <<<"$c"
    sound
    (cd "$work/src" && eval "$breakIt")
    if out=$(bash "$rooms" "$work/src" 2>&1); then
        echo "FAIL $name: rooms.sh passed"
        failed=1
    elif ! grep -qF -- "$says" <<<"$out"; then
        echo "FAIL $name: expected \"$says\", got: $out"
        failed=1
    else
        echo "ok   $name"
    fi
done
exit "$failed"
