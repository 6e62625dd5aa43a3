#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A UTF-8 page with LF lines opened from the command line in the real program: Save-over of
# the untouched page writes the same bytes, a typed line is written with LF, then Exit.
# Usage: e2e_utf8.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
mkdir -p "$e2e_work/pages"
page="$e2e_work/pages/ページ.htm"
printf '<meta charset="utf-8">\n<P>日本語のページ</P>\n' >"$page"
cp "$page" "$e2e_work/original"
inode=$(stat -c %i "$page")

e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Save-over on the untouched page: a new file (the rename) with the same bytes.
e2e_key ctrl+l
replaced() { [ "$(stat -c %i "$page" 2>/dev/null)" != "$inode" ]; }
e2e_until replaced || fail "Save-over did not write the page"
e2e_wait_bytes "$page" "$e2e_work/original" || fail "Save-over changed the UTF-8 page"

# A line typed at the top is written with the page's LF.
e2e_key ctrl+Home
e2e_type "<HR>"
e2e_key Return ctrl+l
{ printf '<HR>\n'; cat "$e2e_work/original"; } >"$e2e_work/expected"
e2e_wait_bytes "$page" "$e2e_work/expected" || fail "the typed line was not written as UTF-8 with LF"

e2e_exit
echo "e2e: a UTF-8 page keeps its bytes and its LF line ends"
