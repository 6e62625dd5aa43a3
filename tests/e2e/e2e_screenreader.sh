#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The document's text area read through AT-SPI on a private session bus, as a screen reader
# reads it: role, text, the caret after typing, the selection after Shift+arrows, the events
# for typed and deleted text and caret moves; and the X PRIMARY selection follows a selection
# made by keys.
# Usage: e2e_screenreader.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_atspi

page="$e2e_work/page.htm"
printf '<P>abc</P>\r\n' >"$page"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

e2e_wait_area 'a["role"] == "text" and a["editable"] and a["text"] == "<P>abc</P>\n"' \
    "the text area is not an editable text holding the page"
e2e_listen
e2e_key ctrl+End
e2e_type "xyz"
e2e_wait_area 'a["text"] == "<P>abc</P>\nxyz" and a["caret"] == 14' "typing is not read back"
e2e_wait_heard "object:text-changed:insert 11 1 x"
e2e_wait_heard "object:text-changed:insert 13 1 z"
e2e_wait_heard "object:text-caret-moved 14 0 "
e2e_key shift+Left shift+Left
e2e_wait_area 'a["selections"] == [[12, 14]] and a["caret"] == 12' "the selection is not read back"
primary_is() { [ "$(xclip -o -selection primary 2>/dev/null)" = "$1" ]; }
e2e_until primary_is yz || fail "PRIMARY does not hold the selection made by keys"
e2e_key BackSpace
e2e_wait_heard "object:text-changed:delete 12 2 yz"
e2e_wait_area 'a["text"] == "<P>abc</P>\nx" and a["caret"] == 12' "the deletion is not read back"
echo "e2e: a screen reader reads the text area, its caret and its selection"
