#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real program in a real X server, started from another working folder: browser
# preview reaches the desktop's opener (a fake xdg-open first on PATH records what it is
# asked to open), the About box closes with Esc and with Enter, and Help opens its viewer
# beside the main window; then Exit.
# Usage: e2e_help.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
program_folder=$(cd "$(dirname "$E2E_PROGRAM")" && pwd)

# Wide enough that every menu of the menu bar is on it.
mkdir -p "$XDG_CONFIG_HOME/Quillmere"
printf '[Settings]\nMainLeft=0\nMainTop=0\nMainWidth=12000\nMainHeight=9000\n' \
    >"$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"

mkdir -p "$e2e_work/bin" "$e2e_work/elsewhere"
record="$e2e_work/opened.txt"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$record" >"$e2e_work/bin/xdg-open"
chmod +x "$e2e_work/bin/xdg-open"
export PATH="$e2e_work/bin:$PATH"

cd "$e2e_work/elsewhere" || fail "no working folder"
e2e_start_program
e2e_wait_main
e2e_focus "$main"

# View > Browser preview (the third item of the View menu, which opens on its first) on a
# fresh start: readme.htm from the program's folder.
e2e_menu alt+v Down Down Return
recorded() { [ -s "$record" ]; }
e2e_until recorded || fail "browser preview did not reach xdg-open"
url=$(head -n 1 "$record")
decoded=$(printf '%b' "${url//%/\\x}")
expected="file://$program_folder/readme.htm"
[ "$decoded" = "$expected" ] || fail "xdg-open got '$url', not '$expected'"

named() { [ "$(xdotool getwindowname "$other" 2>/dev/null)" = "$1" ]; }

# Help > About, closed with Esc and then with Enter.
for close_key in Escape Return; do
    e2e_focus "$main"
    e2e_menu alt+h a
    e2e_wait_other "About box"
    about=$other
    named "ﾊﾞｰｼﾞｮﾝ情報 Lorvane" || fail "About box captioned '$(xdotool getwindowname "$about")'"
    e2e_focus "$about"
    e2e_key "$close_key"
    e2e_wait_gone "$about"
done

# Help > Help: the viewer, a window of its own; the main window goes on taking commands.
e2e_focus "$main"
e2e_menu alt+h c
e2e_wait_other "help viewer"
named "Quillmere ヘルプ" || fail "help viewer captioned '$(xdotool getwindowname "$other")'"

e2e_exit
echo "e2e: browser preview, the About box, the help viewer and Exit work"
