#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real program in a real X server: after the colour mixer's コピー another program
# (xclip) reads the code from the clipboard, and still can after more work in Quillmere.
# Usage: e2e_color.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_program
e2e_wait_main
e2e_focus "$main"

clipboard() {
    xclip -o -selection clipboard 2>&1
}
clipboard_is() {
    [ "$(clipboard)" = "$1" ]
}

# Open the mixer (focus on コピー), red one large step up, back to コピー and press it.
e2e_key shift+F1 Tab Tab Prior shift+Tab shift+Tab space
e2e_until clipboard_is '#100000' || fail "the clipboard holds '$(clipboard)', not #100000"

# After more work in the program the code is still there: a mixer moved and left with Esc,
# a new page.
e2e_key shift+F1 Tab Tab End Escape ctrl+n
clipboard_is '#100000' || fail "the code left the clipboard: '$(clipboard)'"

e2e_exit
echo "e2e: the colour code stays on the clipboard for other programs"
