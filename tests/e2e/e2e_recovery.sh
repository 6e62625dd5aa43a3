#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Nothing typed is lost when the program is killed: type, kill -9, start again; the recovered
# page is offered, opens with its path, and Save-over writes it there.
# Usage: e2e_recovery.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
page="$e2e_work/page.htm"
printf 'old\r\n' >"$page"
cp "$page" "$e2e_work/expected-old"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_type 'typed '

# The copy is written once the typing rests; its text is UTF-16, big-endian.
recovery="$XDG_STATE_HOME/Quillmere/recovery"
has_copy() { compgen -G "$recovery/*.qmrecovery" >/dev/null; }
copy_has_text() {
    python3 -c 'import glob, sys
sys.exit(0 if any("typed old".encode("utf-16-be") in open(f, "rb").read()
                  for f in glob.glob(sys.argv[1] + "/*.qmrecovery")) else 1)' "$recovery"
}
e2e_until copy_has_text || fail "no recovery copy of the typed text was written"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
e2e_same_bytes "$page" "$e2e_work/expected-old" || fail "the page's file changed"

# Started again without a file: the list of recovered documents.
e2e_start_program
e2e_wait_main
e2e_wait_other "list of recovered documents"
list=$other
e2e_focus "$list"
e2e_key Return
e2e_wait_gone "$list"

# The recovered page is the active document, with its path: Save-over writes it there.
e2e_focus "$main"
e2e_key ctrl+l
printf 'typed old\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "the recovered page was not saved to its path"
no_copy() { ! has_copy; }
e2e_until no_copy || fail "the recovery copy was not removed by the save"

# Exit: the new page was never changed, so nothing is asked, and the clean end leaves nothing
# in the recovery folder, not even the lock files of the two runs.
e2e_exit
left=$(ls -A "$recovery")
[ -z "$left" ] || fail "left in the recovery folder: $left"
echo "e2e: a page typed before kill -9 is offered again and saves to its path"
