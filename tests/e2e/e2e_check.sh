#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real program in a real X server: Shift+F7 checks the page, Enter on the list's
# first row puts the caret at the problem (a letter typed lands there, Save-over writes it),
# and Shift+F7 again, from the list, checks the page as it now is.
# Usage: e2e_check.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
page="$e2e_work/nikki.htm"
# Line 7: <B> closed by </I>, after full-width characters.
printf '<HTML>\r\n<HEAD>\r\n<TITLE>\x93\xfa\x8bL</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<P>\x90\xb0\x82\xea\r\n<P>\x89J<B>abc</I>\r\n</BODY>\r\n</HTML>\r\n' >"$page"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Check, jump to the problem, type there and save over the file.
e2e_key shift+F7 Return
e2e_type 'X'
e2e_key ctrl+l
printf '<HTML>\r\n<HEAD>\r\n<TITLE>\x93\xfa\x8bL</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<P>\x90\xb0\x82\xea\r\n<P>\x89JX<B>abc</I>\r\n</BODY>\r\n</HTML>\r\n' >"$e2e_work/expected1"
e2e_wait_bytes "$page" "$e2e_work/expected1" || fail "the caret was not put at the problem"

# Mend the end tag where the caret stands (after X, before <B>abc</I>), check again from the
# page: nothing is left, so the keyboard stays in the page and Enter starts a new line there.
e2e_key Right Right Right Right Right Right Right Right Right BackSpace
e2e_type 'B'
e2e_key shift+F7 Return ctrl+l
printf '<HTML>\r\n<HEAD>\r\n<TITLE>\x93\xfa\x8bL</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<P>\x90\xb0\x82\xea\r\n<P>\x89JX<B>abc</B\r\n>\r\n</BODY>\r\n</HTML>\r\n' >"$e2e_work/expected2"
e2e_wait_bytes "$page" "$e2e_work/expected2" || fail "a page without problems took the keyboard away"

e2e_exit
echo "e2e: the page check lists a problem and puts the caret there"
