#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The document's text area read through AT-SPI on a private session bus, as a screen reader
# reads it: role, text, the caret after typing, the selection after Shift+arrows, the events
# for typed and deleted text and caret moves; and the X PRIMARY selection follows a selection
# made by keys.
# Usage: e2e_screenreader.sh PROGRAM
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
printf '<P>abc</P>\r\n' >"$page"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"

# Waits until the text area, as AT-SPI gives it, satisfies a Python condition on `a`.
area_shows() {
    /usr/bin/python3 "$here/atspi_text.py" "$app_pid" >"$e2e_work/area.json" 2>/dev/null
    [ -s "$e2e_work/area.json" ] &&
        /usr/bin/python3 -c 'import json, sys; a = json.load(open(sys.argv[1])); sys.exit(not eval(sys.argv[2]))' \
            "$e2e_work/area.json" "$1"
}
wait_area() {
    e2e_until area_shows "$1" || fail "$2; AT-SPI gives: $(cat "$e2e_work/area.json")"
}

wait_area 'a["role"] == "text" and a["editable"] and a["text"] == "<P>abc</P>\n"' \
    "the text area is not an editable text holding the page"
events="$e2e_work/events"
/usr/bin/python3 "$here/atspi_events.py" "$app_pid" "$events" 2>"$e2e_work/events.err" &
listener_pid=$!
trap 'kill "$listener_pid" "$bus_pid" 2>/dev/null; e2e_cleanup' EXIT
heard() { grep -qxF -- "$1" "$events" 2>/dev/null; }
wait_heard() {
    e2e_until heard "$1" || fail "not heard: '$1'; heard: $(cat "$events" "$e2e_work/events.err")"
}
wait_heard ready
e2e_key ctrl+End
e2e_type "xyz"
wait_area 'a["text"] == "<P>abc</P>\nxyz" and a["caret"] == 14' "typing is not read back"
wait_heard "object:text-changed:insert 11 1 x"
wait_heard "object:text-changed:insert 13 1 z"
wait_heard "object:text-caret-moved 14 0 "
e2e_key shift+Left shift+Left
wait_area 'a["selections"] == [[12, 14]] and a["caret"] == 12' "the selection is not read back"
primary_is() { [ "$(xclip -o -selection primary 2>/dev/null)" = "$1" ]; }
e2e_until primary_is yz || fail "PRIMARY does not hold the selection made by keys"
e2e_key BackSpace
wait_heard "object:text-changed:delete 12 2 yz"
wait_area 'a["text"] == "<P>abc</P>\nx" and a["caret"] == 12' "the deletion is not read back"
echo "e2e: a screen reader reads the text area, its caret and its selection"
