#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program, sent SIGSEGV while it runs, dies of it and leaves the signal's name and a
# backtrace that names its own functions on stderr.
# Usage: e2e_fatalsignal.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"
ulimit -c 0

e2e_start_display
e2e_start_program
e2e_wait_main
kill -SEGV "$app_pid"
e2e_until e2e_program_gone || fail "the program did not end on SIGSEGV"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq $((128 + 11)) ] || fail "the program ended with status $status, not as SIGSEGV would"
grep -q '^quillmere: SIGSEGV, backtrace:$' "$e2e_work/app.err" || fail "no SIGSEGV report on stderr"
grep -qE 'quillmere\(main\+0x[0-9a-f]+\) ?\[0x[0-9a-f]+\]' "$e2e_work/app.err" ||
    fail "the backtrace does not name the program's main"
echo "e2e: SIGSEGV leaves its name and a backtrace on stderr"
