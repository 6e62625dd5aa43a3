#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An EUC-JP page and a UTF-8 CSV file in the real program: the page, opened from the command
# line, holds NEC row 13 (① ㈱) and JIS X 0212 (鷗, glibc's ～ 8F A2 B7); it is saved over
# untouched as the same bytes and with a typed line as EUC-JP with LF; the CSV file, chosen in
# the real file dialog with Shift+F3, becomes a table of readable cells, saved as code page 932
# (〜 as 81 60, € as a reference); then Exit. Then an EUC-JP page that declares nothing opens,
# and 〜 pasted into it is saved in EUC-JP; File → 文字コード converts it to UTF-8, then, once the
# question has listed the pasted €, to Shift_JIS.
# Usage: e2e_eucjp.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
# From the test's folder, where the file dialogs open: a bare name to type shows no completion
# popup, which could take the Return meant for the dialog.
cd "$e2e_work"
mkdir -p pages
page="$e2e_work/pages/ページ.htm"
printf '<meta charset="EUC-JP">\n<P>日本語のページ、ｶﾀｶﾅと森鷗外～</P>\n' | iconv -f UTF-8 -t EUC-JP >"$page" ||
    fail "iconv made no EUC-JP page"
# ① AD A1 and ㈱ AD EA, which glibc's EUC-JP lacks
printf '<P>\xad\xa1\xad\xea</P>\n' >>"$page"
cp "$page" original
inode=$(stat -c %i "$page")
printf '\xef\xbb\xbf東京,〜€\r\n大阪,ｶﾅ\r\n' >data.csv

e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Save-over on the untouched page: a new file (the rename) with the same bytes.
e2e_key ctrl+l
replaced() { [ "$(stat -c %i "$page" 2>/dev/null)" != "$inode" ]; }
e2e_until replaced || fail "Save-over did not write the page"
e2e_wait_bytes "$page" original || fail "Save-over changed the EUC-JP page"

# A line typed at the top is written with the page's LF, the rest as it was.
e2e_key ctrl+Home
e2e_type "<HR>"
e2e_key Return ctrl+l
{ printf '<HR>\n'; cat original; } >expected-page
e2e_wait_bytes "$page" expected-page || fail "the typed line was not written as EUC-JP with LF"

# The UTF-8 CSV file with its byte-order mark becomes a table in a new document.
e2e_key shift+F3
e2e_file_dialog "CSV file dialog" data.csv
e2e_focus "$main"
e2e_key ctrl+s
e2e_file_dialog "save dialog" table
{
    printf '\r\n<TABLE border="1" width=""><TR>\r\n'
    printf '<TD align="center">東京</TD>\r\n<TD align="center">〜&#8364;</TD>\r\n'
    printf '</TR>\r\n<TR>\r\n'
    printf '<TD align="center">大阪</TD>\r\n<TD align="center">ｶﾅ</TD>\r\n'
    printf '</TR>\r\n</TABLE>\r\n\r\n'
    printf '以上のソースをコピー・ペーストしてご利用ください。\r\n'
} | iconv -f UTF-8 -t CP932 >expected-table || fail "iconv made no table"
e2e_wait_bytes table.htm expected-table || fail "the CSV table is not as expected"

e2e_exit

# An EUC-JP page without a declaration: what is pasted into it is saved in EUC-JP too.
diary="$e2e_work/pages/日記.htm"
printf '<HTML><HEAD><TITLE>日記</TITLE></HEAD>\n<BODY><P>今日は晴れ</P></BODY></HTML>\n' |
    iconv -f UTF-8 -t EUC-JP >"$diary" || fail "iconv made no EUC-JP diary"
printf '<HTML><HEAD><TITLE>日記</TITLE></HEAD>\n<BODY><P>今日は晴れ〜</P></BODY></HTML>\n' |
    iconv -f UTF-8 -t EUC-JP >expected-diary || fail "iconv made no EUC-JP diary"
printf '〜' | xclip -selection clipboard -i
e2e_start_program --new-window "$diary"
e2e_wait_main
e2e_focus "$main"
# After 今日は晴れ on the second line: the end of the line, then back past </P></BODY></HTML>.
e2e_key ctrl+Home Down End
for _ in $(seq 18); do e2e_key Left; done
e2e_key ctrl+v ctrl+l
e2e_wait_bytes "$diary" expected-diary || fail "the undeclared EUC-JP page was not saved in EUC-JP"

# The program's menus on screen (override-redirect windows): a key for a submenu's item must
# wait until that submenu is there, and Save-over until the menus are gone.
menus_open() {
    local w n=0
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && n=$((n + 1))
    done
    [ "$n" -eq "$1" ]
}
choose_encoding_item() {
    e2e_key alt+f
    e2e_until menus_open 1 || fail "the File menu did not open"
    e2e_key k
    e2e_until menus_open 2 || fail "the 文字コード menu did not open"
    e2e_key "$1"
}

# File → 文字コード → UTF-8 に変換: nothing to list, the next save writes UTF-8 and declares it.
choose_encoding_item 3
e2e_until menus_open 0 || fail "the menus did not close"
e2e_key ctrl+l
{
    printf '<HTML><HEAD>\n<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">'
    printf '<TITLE>日記</TITLE></HEAD>\n<BODY><P>今日は晴れ〜</P></BODY></HTML>\n'
} >expected-utf8
e2e_wait_bytes "$diary" expected-utf8 || fail "the page converted to UTF-8 was not saved so"
# Back to Shift_JIS: € cannot be held, and the question says so before anything changes.
printf '€' | xclip -selection clipboard -i
e2e_key ctrl+End ctrl+v
choose_encoding_item 1
e2e_wait_other "question"
dialog=$other
e2e_focus "$dialog"
e2e_key y
e2e_wait_gone "$dialog"
e2e_focus "$main"
e2e_key ctrl+l
{
    printf '<HTML><HEAD>\r\n<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">'
    printf '<TITLE>日記</TITLE></HEAD>\r\n<BODY><P>今日は晴れ〜</P></BODY></HTML>\r\n&#8364;\r\n'
} | iconv -f UTF-8 -t CP932 >expected-sjis || fail "iconv made no Shift_JIS page"
e2e_wait_bytes "$diary" expected-sjis || fail "the page converted to Shift_JIS was not saved so"
e2e_exit
echo "e2e: EUC-JP pages keep their bytes, LF and NEC characters; undeclared ones stay EUC-JP;" \
    "a UTF-8 CSV file becomes a readable table"
