#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An end that leaves no time to ask loses nothing typed: for SIGTERM, SIGHUP, SIGINT and the
# display closed under the program, text typed a moment before (no copy written yet) is in
# the recovery copies, and the next start offers every changed page.
# Usage: e2e_endings.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

clipboard_ends_with() {
    local got
    got=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) || return 1
    [[ "$got" == *"$1" ]]
}

# Each of the texts in the copies of the recovery folder (QString: UTF-16, big-endian).
copies_hold() {
    python3 -c 'import glob, sys
copies = [open(f, "rb").read() for f in glob.glob(sys.argv[1] + "/*.qmrecovery")]
sys.exit(0 if len(copies) == int(sys.argv[2]) and all(
    any(t.encode("utf-16-be") in c for c in copies) for t in sys.argv[3:]) else 1)' "$@"
}

for ending in TERM HUP INT display; do
    rm -f "$e2e_work/displayfd"
    e2e_start_display
    rm -rf "$XDG_STATE_HOME"
    mkdir -p "$XDG_STATE_HOME"
    recovery="$XDG_STATE_HOME/Quillmere/recovery"
    printf 'a-old\r\n' >"$e2e_work/a.htm"
    printf 'b-old\r\n' >"$e2e_work/b.htm"
    e2e_start_program "$e2e_work/a.htm" "$e2e_work/b.htm"
    e2e_wait_main
    e2e_focus "$main"
    # b.htm, opened last, is active; then a new page. Copying the last words to the clipboard
    # is the program's sign that it has taken every key before it.
    e2e_type 'typed '
    e2e_key ctrl+n
    e2e_type 'fresh words'
    e2e_key shift+Home ctrl+c
    e2e_until clipboard_ends_with 'fresh words' || fail "$ending: the typed text never reached the program"

    if [ "$ending" = display ]; then
        kill "$e2e_xvfb_pid"
        wait "$e2e_xvfb_pid" 2>/dev/null
        e2e_xvfb_pid=""
    else
        kill -"$ending" "$app_pid"
    fi
    e2e_until e2e_program_gone || fail "$ending: the program did not end"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    if [ "$ending" = display ]; then
        [ "$status" -ne 0 ] || fail "display: the program ended with status 0"
    else
        [ "$status" -eq $((128 + $(kill -l "$ending"))) ] ||
            fail "$ending: the program ended with status $status, not as the signal would have"
    fi
    copies_hold "$recovery" 2 'typed b-old' 'fresh words' ||
        fail "$ending: the recovery copies do not hold every changed page with all of its text"

    # The next start offers them.
    if [ -z "$e2e_xvfb_pid" ]; then
        rm -f "$e2e_work/displayfd"
        e2e_start_display
    fi
    e2e_start_program
    e2e_wait_main
    e2e_wait_other "list of recovered documents ($ending)"
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=""
    kill "$e2e_xvfb_pid" 2>/dev/null
    wait "$e2e_xvfb_pid" 2>/dev/null
    e2e_xvfb_pid=""
done
echo "e2e: SIGTERM, SIGHUP, SIGINT and a lost display leave a copy of every changed page"
