#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One program per user and display: a second start hands its files to the first and ends
# with 0, and the first opens them and comes back from its icon; --new-window starts a
# program of its own; 2,000 files handed over at once open, the last one active, and the
# later start ends at once; after kill -9 of the first, a new start takes over its socket.
# Usage: e2e_single.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_wm
mkdir -p "$e2e_work/pages" "$e2e_work/elsewhere"
for name in a b c; do printf '%s\r\n' "$name" >"$e2e_work/pages/$name.htm"; done

# Relative names, each from its own working folder.
cd "$e2e_work/pages"
e2e_start_program a.htm
e2e_wait_main
first=$app_pid

# Iconified, so that coming to the front shows.
xdotool windowminimize "$main"
e2e_until e2e_gone "$main" || fail "the main window was not iconified"

cd "$e2e_work/elsewhere"
"$E2E_PROGRAM" ../pages/b.htm ../pages/c.htm >"$e2e_work/second.out" 2>"$e2e_work/second.err" &
second=$!
second_gone() { ! kill -0 "$second" 2>/dev/null; }
e2e_until second_gone || fail "the second start did not end"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$e2e_work/second.err")"
e2e_until e2e_find_main || fail "the main window did not come back from its icon"
mains() { xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null | wc -l; }
[ "$(mains)" -eq 1 ] || fail "$(mains) main windows after the second start"

# Three documents in the one main window, the last handed over active: bold and save over
# the active one and close it, three times, until all three files are bold.
e2e_focus "$main"
bold_files() {
    local name count=0
    for name in a b c; do
        printf '<B>%s\r\n</B>\r\n' "$name" | cmp -s - "$e2e_work/pages/$name.htm" && count=$((count + 1))
    done
    echo "$count"
}
e2e_key ctrl+a F6 ctrl+l
printf '<B>c\r\n</B>\r\n' >"$e2e_work/expected-c"
e2e_wait_bytes "$e2e_work/pages/c.htm" "$e2e_work/expected-c" || fail "c.htm was not the active document"
for count in 2 3; do
    e2e_menu alt+f c
    e2e_key ctrl+a F6 ctrl+l
    bold_count() { [ "$(bold_files)" -eq "$count" ]; }
    e2e_until bold_count || fail "$(bold_files) of the three files bold, not $count"
done

# A program of its own beside the first.
"$E2E_PROGRAM" --new-window >/dev/null 2>"$e2e_work/third.err" &
third=$!
two_mains() { [ "$(mains)" -eq 2 ]; }
e2e_until two_mains || fail "--new-window showed no main window of its own"
kill "$third"
wait "$third" 2>/dev/null

# Two thousand files from one start: it is answered and ends (answered only once all were
# open, it gave up and started a program of its own), the last file is the active
# document, and the recent files are the last eight, newest first.
mkdir -p "$e2e_work/many"
many=()
for i in $(seq 1 2000); do
    printf 'p%s\r\n' "$i" >"$e2e_work/many/p$i.htm"
    many+=("$e2e_work/many/p$i.htm")
done
"$E2E_PROGRAM" "${many[@]}" >"$e2e_work/many.out" 2>"$e2e_work/many.err" &
second=$!
e2e_until second_gone || fail "the start that handed over 2,000 files did not end"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the start that handed over 2,000 files ended with $status: $(cat "$e2e_work/many.err")"
[ "$(mains)" -eq 1 ] || fail "$(mains) main windows after handing over 2,000 files"
e2e_focus "$main"
e2e_key ctrl+a F6 ctrl+l
printf '<B>p2000\r\n</B>\r\n' >"$e2e_work/expected-many"
e2e_wait_bytes "$e2e_work/many/p2000.htm" "$e2e_work/expected-many" ||
    fail "the last of the 2,000 files was not the active document"
for i in 1 2 3 4 5 6 7 8; do
    grep -qx "File$i=$e2e_work/many/p$((2001 - i)).htm" "$XDG_CONFIG_HOME/Quillmere/Quillmere.conf" ||
        fail "recent file $i is not p$((2001 - i)).htm: $(grep '^File' "$XDG_CONFIG_HOME/Quillmere/Quillmere.conf")"
done

# A crash leaves the socket behind; the next start takes it over.
kill -9 "$first"
wait "$first" 2>/dev/null
app_pid=""
ls "$XDG_RUNTIME_DIR"/quillmere-* >/dev/null 2>&1 || fail "no socket left by the killed program"
cd "$e2e_work/pages"
e2e_start_program a.htm
e2e_wait_main
e2e_exit
echo "e2e: files go to the program already running; a stale socket is taken over"
