#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real program in a real X server: tags and Save-over on a file from the command
# line, then a new page saved through the real file dialog, then Exit.
# Usage: e2e_files.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
mkdir -p "$e2e_work/pages"
page="$e2e_work/pages/page.htm"
printf 'abc\r\n' >"$page"

# From the pages' folder, where the file dialog opens: a bare name to type shows no completion
# popup, which could take the Return meant for the dialog.
cd "$e2e_work/pages"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Select all, bold, save over.
e2e_key ctrl+a F6 ctrl+l
printf '<B>abc\r\n</B>\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "Save-over did not write the bold page"

# A new page, saved through the file dialog under a typed name without extension.
e2e_key ctrl+n ctrl+s
e2e_file_dialog "file dialog" new
new_size() { [ -f "$e2e_work/pages/new.htm" ] && [ "$(stat -c %s "$e2e_work/pages/new.htm")" -eq 129 ]; }
e2e_until new_size || fail "new page saved as $(stat -c %s "$e2e_work/pages/new.htm" 2>/dev/null || echo missing) bytes, not 129"

e2e_exit
echo "e2e: tags, Save-over, the file dialog and Exit work"
