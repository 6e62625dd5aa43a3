#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the Table Maker in the real program: Shift+F2, typing into cells, the Tab order to
# its buttons, a grid file saved through the real file dialog, a table written into a new
# document and saved, then Exit.
# Usage: e2e_table.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
# From the test's folder, where the file dialogs open: a bare name to type shows no completion
# popup, which could take the Return meant for the dialog.
cd "$e2e_work"
e2e_start_program
e2e_wait_main
e2e_focus "$main"

# The Table Maker opens with the focus on inText(0).
e2e_key shift+F2
e2e_type "a"
e2e_key Tab
e2e_type "b"

# From inText(1): the other 152 cells, then Command1, Command2, Command3 and Command4.
e2e_key $(printf 'Tab %.0s' $(seq 156))
e2e_key space
e2e_file_dialog "grid file dialog" grid.csv
{
    printf '"a","b"'
    printf ',""%.0s' $(seq 12)
    printf '\r\n'
    for _ in $(seq 10); do
        printf '""'
        printf ',""%.0s' $(seq 13)
        printf '\r\n'
    done
} >"$e2e_work/expected-grid"
e2e_wait_bytes "$e2e_work/grid.csv" "$e2e_work/expected-grid" || fail "the grid file is not as typed"

# Back to Command1: the table goes into a new document, which is then saved.
e2e_focus "$main"
e2e_key shift+Tab shift+Tab shift+Tab space
e2e_key ctrl+s
e2e_file_dialog "save dialog" table
{
    printf '\r\n<TABLE border="1" width=""><TR>\r\n'
    printf '<TD align="center">a</TD>\r\n<TD align="center">b</TD>\r\n'
    printf '</TR>\r\n</TABLE>\r\n\r\n'
    printf '以上のソースをコピー・ペーストしてご利用ください。\r\n' | iconv -f UTF-8 -t CP932
} >"$e2e_work/expected-table"
e2e_wait_bytes "$e2e_work/table.htm" "$e2e_work/expected-table" || fail "the table document is not as expected"

e2e_exit
echo "e2e: the Table Maker's cells, Tab order, grid file and table work"
