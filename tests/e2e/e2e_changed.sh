#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A file that another program replaces while it is open is not overwritten without a word:
# Save-over asks, and No keeps the other program's bytes; Yes then writes the page. A page
# without changes is offered to be read again when its window comes back to the front. A
# rewrite that puts the modification time back is seen too.
# Usage: e2e_changed.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
page="$e2e_work/a.htm"
printf 'abc\r\n' >"$page"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# An edit, then another program puts a file of its own in the page's place.
e2e_type x
printf 'the other program\r\n' >"$e2e_work/other.htm"
cp "$e2e_work/other.htm" "$e2e_work/expected-other"
mv "$e2e_work/other.htm" "$page"

e2e_key ctrl+l
e2e_wait_other "overwrite question"
question=$other
e2e_focus "$question"
e2e_key Escape
e2e_wait_gone "$question"
e2e_focus "$main"
e2e_same_bytes "$page" "$e2e_work/expected-other" || fail "No did not keep the other program's bytes"

# Asked again, Yes writes the page.
e2e_key ctrl+l
e2e_wait_other "overwrite question"
question=$other
e2e_focus "$question"
e2e_key alt+y
e2e_wait_gone "$question"
printf 'xabc\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "Yes did not write the page"

# Unchanged now; rewritten by another program while another window is in front: coming back
# to the page offers to read it again, and Yes does.
e2e_focus "$main"
e2e_key ctrl+n
printf 'rewritten elsewhere\r\n' >"$page"
# Closing the new window brings the page back to the front.
e2e_menu alt+f c
e2e_wait_other "offer to read the page again"
offer=$other
e2e_focus "$offer"
e2e_key alt+y
e2e_wait_gone "$offer"
e2e_focus "$main"
e2e_type z
e2e_key ctrl+l
printf 'zrewritten elsewhere\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "the page was not read again"

# Another program rewrites the page with bytes of the same length and puts its modification
# time back (as touch -d, cp -p or rsync -t --inplace do): Save-over still asks.
when=$(stat -c %y "$page")
printf 'Zrewritten elsewhere\r\n' >"$page"
touch -d "$when" "$page"
[ "$(stat -c %y "$page")" = "$when" ] || fail "the modification time was not put back"
cp "$page" "$e2e_work/expected-other"
e2e_focus "$main"
e2e_type q
e2e_key ctrl+l
e2e_wait_other "overwrite question after the time was put back"
question=$other
e2e_focus "$question"
e2e_key Escape
e2e_wait_gone "$question"
e2e_same_bytes "$page" "$e2e_work/expected-other" || fail "No did not keep the other program's bytes"
e2e_focus "$main"
e2e_key ctrl+l
e2e_wait_other "overwrite question"
question=$other
e2e_focus "$question"
e2e_key alt+y
e2e_wait_gone "$question"
printf 'zqrewritten elsewhere\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "Yes did not write the page"

# Saved: Exit asks nothing.
e2e_exit
echo "e2e: a file replaced by another program is overwritten only after the question"
