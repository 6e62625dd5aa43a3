#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader walks a Japanese page through AT-SPI by word and by sentence, at every unit
# and at the caret after Ctrl+Right, with a listener recording the events: every query is
# answered (the program never hangs on one), no word runs across a line break, and the first
# change after the start, a deletion, is heard.
# Usage: e2e_screenreader_walk.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_atspi

page="$e2e_work/page.htm"
printf '<P>みどり町は、かな漢字です。</P>\r\n<P>二行目です。Open 9:00.</P>\r\nabc' >"$page"
text='<P>みどり町は、かな漢字です。</P>\n<P>二行目です。Open 9:00.</P>\nabc'
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

e2e_wait_area "a[\"text\"] == \"$text\"" "the text area does not hold the page"
e2e_listen

# The first change after the start is a deletion.
e2e_key ctrl+End BackSpace
e2e_wait_heard "object:text-changed:delete 47 1 c"
text=${text%c}
e2e_wait_area "a[\"text\"] == \"$text\" and a[\"caret\"] == 47" "the deletion is not read back"

# Units that tile the text, a line break only at a unit's end (a word's only when it is one).
tiles='"".join(u[2] for u in a["units"]) == a["text"] and
    all(u[0] == v[1] for u, v in zip(a["units"][1:], a["units"])) and
    all("\n" not in u[2][:-1] for u in a["units"])'
walk() {
    E2E_TIMEOUT=60 /usr/bin/python3 "$e2e_dir/atspi_walk.py" "$app_pid" "$1" >"$e2e_work/$1.json" \
        2>"$e2e_work/$1.err" || fail "the walk by $1 failed: $(cat "$e2e_work/$1.err")"
    e2e_holds "$e2e_work/$1.json" "$2" || fail "the walk by $1: $3; AT-SPI gives: $(cat "$e2e_work/$1.json")"
}
walk word "$tiles and all(u[2] == \"\\n\" or \"\\n\" not in u[2] for u in a[\"units\"]) and
    [20, 21, \"\\n\"] in a[\"units\"] and [15, 16, \"。\"] in a[\"units\"] and
    [24, 25, \"二\"] in a[\"units\"] and a[\"atEnd\"] == [45, 47, \"ab\"]" \
    "words do not tile the text, run across a line break or miss the last word"
walk sentence "$tiles and [21, 30, \"<P>二行目です。\"] in a[\"units\"] and a[\"atEnd\"] == [45, 47, \"ab\"]" \
    "sentences do not tile the text or miss the last one"
walk line "$tiles and [21, 45, \"<P>二行目です。Open 9:00.</P>\\n\"] in a[\"units\"]" \
    "lines do not tile the text"

# Ctrl+Right, and the word and the sentence at the caret are read.
e2e_key ctrl+Home
e2e_wait_area 'a["caret"] == 0 and a["word"] == ["<", 0, 1]' "the word at the start is not read"
caret=0
for _ in 1 2 3 4 5; do
    e2e_key ctrl+Right
    e2e_wait_area "a[\"caret\"] > $caret and a[\"word\"][1] <= a[\"caret\"] <= a[\"word\"][2] and
        a[\"sentence\"][1] <= a[\"caret\"] <= a[\"sentence\"][2]" "no word or sentence at the caret"
    caret=$(e2e_area_value 'a["caret"]')
    e2e_wait_heard "object:text-caret-moved $caret 0 "
done
echo "e2e: a screen reader walks a page by word and by sentence"
