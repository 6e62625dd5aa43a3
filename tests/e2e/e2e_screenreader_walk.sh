#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader walks a Japanese page through AT-SPI by word and by sentence, at every unit
# and at the caret after Ctrl+Right, with a listener recording the events: every query is
# answered (the program never hangs on one), no word runs across a line break, and the first
# change after the start, a deletion, is heard.
# Usage: e2e_screenreader_walk.sh PROGRAM
set -uo pipefail
if [ -z "${E2E_PRIVATE_BUS:-}" ]; then
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
E2E_PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

e2e_start_display
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$e2e_work/atspi.log" 2>&1 &
bus_pid=$!
trap 'kill "$bus_pid" 2>/dev/null; e2e_cleanup' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

page="$e2e_work/page.htm"
printf '<P>みどり町は、かな漢字です。</P>\r\n<P>二行目です。Open 9:00.</P>\r\nabc' >"$page"
text='<P>みどり町は、かな漢字です。</P>\n<P>二行目です。Open 9:00.</P>\nabc'
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Runs a Python condition on `a`, the JSON a script printed.
holds() {
    [ -s "$1" ] &&
        /usr/bin/python3 -c 'import json, sys; a = json.load(open(sys.argv[1])); sys.exit(not eval("(" + sys.argv[2] + ")"))' \
            "$1" "$2"
}
area_shows() {
    /usr/bin/python3 "$here/atspi_text.py" "$app_pid" >"$e2e_work/area.json" 2>/dev/null
    holds "$e2e_work/area.json" "$1"
}
wait_area() {
    e2e_until area_shows "$1" || fail "$2; AT-SPI gives: $(cat "$e2e_work/area.json")"
}

wait_area "a[\"text\"] == \"$text\"" "the text area does not hold the page"
events="$e2e_work/events"
/usr/bin/python3 "$here/atspi_events.py" "$app_pid" "$events" 2>"$e2e_work/events.err" &
listener_pid=$!
trap 'kill "$listener_pid" "$bus_pid" 2>/dev/null; e2e_cleanup' EXIT
heard() { grep -qxF -- "$1" "$events" 2>/dev/null; }
wait_heard() {
    e2e_until heard "$1" || fail "not heard: '$1'; heard: $(cat "$events" "$e2e_work/events.err")"
}
wait_heard ready

# The first change after the start is a deletion.
e2e_key ctrl+End BackSpace
wait_heard "object:text-changed:delete 47 1 c"
text=${text%c}
wait_area "a[\"text\"] == \"$text\" and a[\"caret\"] == 47" "the deletion is not read back"

# Units that tile the text, a line break only at a unit's end (a word's only when it is one).
tiles='"".join(u[2] for u in a["units"]) == a["text"] and
    all(u[0] == v[1] for u, v in zip(a["units"][1:], a["units"])) and
    all("\n" not in u[2][:-1] for u in a["units"])'
walk() {
    E2E_TIMEOUT=60 /usr/bin/python3 "$here/atspi_walk.py" "$app_pid" "$1" >"$e2e_work/$1.json" \
        2>"$e2e_work/$1.err" || fail "the walk by $1 failed: $(cat "$e2e_work/$1.err")"
    holds "$e2e_work/$1.json" "$2" || fail "the walk by $1: $3; AT-SPI gives: $(cat "$e2e_work/$1.json")"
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
wait_area 'a["caret"] == 0 and a["word"] == ["<", 0, 1]' "the word at the start is not read"
caret=0
for _ in 1 2 3 4 5; do
    e2e_key ctrl+Right
    wait_area "a[\"caret\"] > $caret and a[\"word\"][1] <= a[\"caret\"] <= a[\"word\"][2] and
        a[\"sentence\"][1] <= a[\"caret\"] <= a[\"sentence\"][2]" "no word or sentence at the caret"
    caret=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["caret"])' "$e2e_work/area.json")
    wait_heard "object:text-caret-moved $caret 0 "
done
echo "e2e: a screen reader walks a page by word and by sentence"
