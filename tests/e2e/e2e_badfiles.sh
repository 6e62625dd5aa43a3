#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The start-up file is a pipe with no writer, then /dev/zero: the main window comes up each
# time, with no document window and no message, and the program ends by its own Exit.
# Usage: e2e_badfiles.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
mkfifo "$e2e_work/pipe.htm"

for file in "$e2e_work/pipe.htm" /dev/zero; do
    e2e_start_program "$file"
    e2e_wait_main
    # Nothing but the main window: no message box.
    other=""
    e2e_find_other && fail "$file: a window besides the main window"
    e2e_exit
done
echo "e2e: a pipe and a device on the command line leave the main window free"
