#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's stored place and size under a real X server: three start/exit cycles
# without touching the window store exactly what they read, and a maximised exit stores the
# maximised frame, from which the next start is a normal window of that size; the help
# window opens again where it was closed.
# Usage: e2e_geometry.sh PROGRAM openbox|none
set -uo pipefail
E2E_PROGRAM=$1
wm=${2:-openbox}
. "$(dirname "$0")/lib.sh"

e2e_start_display
[ "$wm" = openbox ] && e2e_start_wm
settings="$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"
mkdir -p "$(dirname "$settings")"

# Writes the four stored values (left top width height, in twips).
store() {
    printf '[Settings]\nMainLeft=%s\nMainTop=%s\nMainWidth=%s\nMainHeight=%s\n' "$@" >"$settings"
}

stored() {
    local key
    for key in MainLeft MainTop MainWidth MainHeight; do
        sed -n "s/^$key=//p" "$settings"
    done | paste -sd' '
}

frame_is() {
    [ "$(e2e_frame_of "$main")" = "$1" ]
}

# Waits until the main window's frame stands at "left top width height" in pixels.
wait_frame() {
    e2e_until frame_is "$1" || fail "frame at $(e2e_frame_of "$main"), not $1 ($2)"
}

maximised() {
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT &&
        xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ
}

# Three cycles that do nothing with the window: the stored values stay as they were, and the
# frame stands where they say (15 twips to the pixel).
store 1500 600 9000 6000
for cycle in 1 2 3; do
    e2e_start_program
    e2e_wait_main
    wait_frame "100 40 600 400" "start $cycle"
    e2e_exit
    [ "$(stored)" = "1500 600 9000 6000" ] || fail "cycle $cycle stored $(stored)"
done

# The defaults, whose twips fall between pixels (800 is 53⅓), are written back as read.
rm -f "$settings"
e2e_start_program
e2e_wait_main
wait_frame "53 53 256 341" "first start"
e2e_exit
[ "$(stored)" = "800 800 3840 5120" ] || fail "first start stored $(stored)"

if [ "$wm" = openbox ]; then
    e2e_start_program
    e2e_wait_main
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise"
    e2e_until maximised || fail "the window manager did not maximise the window"
    wait_frame "0 0 1280 1024" "maximised"
    e2e_exit
    [ "$(stored)" = "0 0 19200 15360" ] || fail "maximised exit stored $(stored)"

    for cycle in 1 2; do
        e2e_start_program
        e2e_wait_main
        wait_frame "0 0 1280 1024" "start $cycle after the maximised exit"
        maximised && fail "the start after a maximised exit is maximised"
        e2e_exit
        [ "$(stored)" = "0 0 19200 15360" ] || fail "start $cycle after the maximised exit stored $(stored)"
    done

    # The help window, moved and closed, opens again where it was left, in the same run.
    store 1500 600 9000 6000
    e2e_start_program
    e2e_wait_main
    e2e_focus "$main"
    e2e_menu alt+h c
    e2e_wait_other "help viewer"
    help=$other
    help_at() { [ "$(e2e_frame_of "$help" | cut -d' ' -f1-2)" = "$1" ]; }
    first=$(e2e_frame_of "$help" | cut -d' ' -f1-2)
    wmctrl -i -r "$help" -e 0,300,200,-1,-1 || fail "wmctrl could not move the help window"
    moved() { ! help_at "$first"; }
    e2e_until moved || fail "the help window did not move from $first"
    left=$(e2e_frame_of "$help" | cut -d' ' -f1-2)
    wmctrl -i -c "$help" || fail "wmctrl could not close the help window"
    e2e_wait_gone "$help"
    e2e_focus "$main"
    e2e_menu alt+h c
    e2e_wait_other "help viewer again"
    help=$other
    e2e_until help_at "$left" ||
        fail "the help window opened again at $(e2e_frame_of "$help"), not at $left where it was left"
    e2e_exit
fi
echo "e2e: the stored geometry round-trips ($wm)"
