#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The caret and selection events a screen reader hears through AT-SPI while the caret moves and
# selects by keys on a Japanese page, through Delete, a tag command over a selection and
# middle-click pastes (with PRIMARY holding text and empty), before and after the view
# scrolls: what changed is sent, and only that, with the offsets the reader then reads.
# Usage: e2e_screenreader_events.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_atspi

# 40 short rows (18 characters with the line break), then one long row without a line break:
# enough to scroll the view down and sideways. 𠮷 lies outside the BMP: one character to the
# reader, two UTF-16 units in the document.
page="$e2e_work/page.htm"
long=$(printf 'か𠮷漢字%.0s' $(seq 60))
{
    for i in $(seq -w 1 40); do printf '<P>%s行目はかなです。</P>\r\n' "$i"; done
    printf '<P>%s</P>' "$long"
} >"$page"
row=18
n=$((40 * row + 3 + ${#long} + 4))
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_wait_area "len(a[\"text\"]) == $n and a[\"caret\"] == 0" "the text area does not hold the page"
e2e_listen

# Every line heard is accounted for: each step's lines follow the previous step's exactly, so
# an event sent too many shows in the step it belongs to or in the next one.
from=2 # line 1 is "ready"
heard_count() { [ $(($(wc -l <"$e2e_events") - from + 1)) -ge "$1" ]; }
# hears ACTION LINE...: runs ACTION, then the next lines heard are exactly LINE...
hears() {
    local action=$1 got want
    shift
    eval "$action"
    want=$(printf '%s\n' "$@")
    e2e_until heard_count $# ||
        fail "after '$action' (or one step before) heard: '$(tail -n +$from "$e2e_events")', not: '$want'"
    got=$(tail -n +$from "$e2e_events" | head -n $#)
    [ "$got" = "$want" ] || fail "after '$action' (or one step before) heard: '$got', not: '$want'"
    from=$((from + $#))
}
moved() { echo "object:text-caret-moved $1 0 "; }
selection="object:text-selection-changed 0 0 "
# The selection and the caret as the reader reads them after the events.
selected() {
    e2e_wait_area "a[\"caret\"] == $1 and a[\"selections\"] == $2" "caret and selection are not $1 and $2"
}
primary_is() { [ "$(xclip -o -selection primary 2>/dev/null)" = "$1" ]; }

# Plain moves, over kana and kanji too: the caret only, never a selection event.
hears 'e2e_key Right' "$(moved 1)"
hears 'e2e_key Down' "$(moved $((row + 1)))"
hears 'e2e_key End' "$(moved $((row + 17)))"
hears 'e2e_key Left Left Left Left Left' "$(moved $((row + 16)))" "$(moved $((row + 15)))" \
    "$(moved $((row + 14)))" "$(moved $((row + 13)))" "$(moved $((row + 12)))"
selected $((row + 12)) '[]'

# Selecting: caret and selection; "です" is selected and in PRIMARY.
hears 'e2e_key shift+Left' "$(moved $((row + 11)))" "$selection"
hears 'e2e_key shift+Left' "$(moved $((row + 10)))" "$selection"
selected $((row + 10)) "[[$((row + 10)), $((row + 12))]]"
e2e_until primary_is です || fail "PRIMARY does not hold the selection made by keys"
# Left ends the selection at its start, where the caret already is: the selection alone.
hears 'e2e_key Left' "$selection"
selected $((row + 10)) '[]'

# Delete: the text, never the caret, which stays.
hears 'e2e_key Delete' "object:text-changed:delete $((row + 10)) 1 で"
e2e_wait_area "a[\"text\"][$row:$((2 * row - 2))] == \"<P>02行目はかなす。</P>\"" "Delete is not read back"
n=$((n - 1))

# A tag command over a selection: the text, the caret after the tags, the selection gone.
hears 'e2e_key shift+Left shift+Left' "$(moved $((row + 9)))" "$selection" \
    "$(moved $((row + 8)))" "$selection"
hears 'e2e_key F6' "object:text-changed:delete $((row + 8)) 2 かな" \
    "object:text-changed:insert $((row + 8)) 9 <B>かな</B>" "$(moved $((row + 17)))" "$selection"
selected $((row + 17)) '[]'
n=$((n + 7))

# To the end: the view scrolls down and sideways. The reader finds the caret's character on
# the screen inside the text area, and the first row above it, out of sight.
hears 'e2e_key ctrl+End' "$(moved $n)"
inside='a["box"][0] <= b[0] and b[0] + b[2] <= a["box"][0] + a["box"][2] and
    a["box"][1] <= b[1] and b[1] + b[3] <= a["box"][1] + a["box"][3]'
e2e_wait_area "a[\"caret\"] == $n and all(w > 0 and h > 0 for x, y, w, h in a[\"boxes\"]) and
    (lambda b: $inside)(a[\"boxes\"][0]) and a[\"at\"][0] == $((n - 5)) and
    a[\"boxes\"][1][1] + a[\"boxes\"][1][3] <= a[\"box\"][1]" \
    "after scrolling, the caret's character is not where the reader finds it" $((n - 5)) 0

# Select "漢字" by keys on the scrolled row, then paste it with the middle button further left
# on the row: the text, the caret after it, and the selection, gone.
hears 'e2e_key Left Left Left Left' "$(moved $((n - 1)))" "$(moved $((n - 2)))" \
    "$(moved $((n - 3)))" "$(moved $((n - 4)))"
hears 'e2e_key shift+Left shift+Left' "$(moved $((n - 5)))" "$selection" "$(moved $((n - 6)))" \
    "$selection"
e2e_until primary_is 漢字 || fail "PRIMARY does not hold the selection made by keys"
target=$((n - 9))
e2e_wait_area "a[\"at\"][0] == $target" "the character to click is not in sight" $target
read -r x y w h < <(e2e_area_value '" ".join(map(str, a["boxes"][0]))')
hears "xdotool mousemove $((x + w / 4)) $((y + h / 2)) click 2" \
    "object:text-changed:insert $target 2 漢字" "$(moved $((target + 2)))" "$selection"
selected $((target + 2)) '[]'
n=$((n + 2))

# With PRIMARY empty (another program holds it, with nothing in it), a middle click over a
# selection moves the caret and ends the selection, and that is heard.
hears 'e2e_key shift+Right' "$(moved $((target + 3)))" "$selection"
e2e_until primary_is 字 || fail "PRIMARY does not hold the selection made by keys"
printf '' | xclip -quiet -selection primary -i >/dev/null 2>&1 &
e2e_helper_pids+=($!)
e2e_until primary_is '' || fail "xclip did not take PRIMARY"
target=$((n - 12))
e2e_wait_area "a[\"at\"][0] == $target" "the character to click is not in sight" $target
read -r x y w h < <(e2e_area_value '" ".join(map(str, a["boxes"][0]))')
hears "xdotool mousemove $((x + w / 4)) $((y + h / 2)) click 2" "$(moved $target)" "$selection"
selected $target '[]'
e2e_wait_area "len(a[\"text\"]) == $n" "a middle click with PRIMARY empty changed the text"

# The last step closes the account: nothing more was sent after the one before.
hears 'e2e_key Right' "$(moved $((target + 1)))"
echo "e2e: a screen reader hears each caret move and selection change, and only those"
