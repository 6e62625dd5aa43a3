#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real program in a real X server and looks at its pixels: with View > タグに色を
# 付ける on, a tag and a comment are drawn in their colours, also at the next start; with it
# off the text area is pixel for pixel what it was before (and, given a second program, what
# that program draws: the build from before the colours).
# Usage: e2e_tagcolor.sh PROGRAM [PROGRAM_BEFORE]
set -uo pipefail
E2E_PROGRAM=$1
before_program=${2:-}
. "$(dirname "$0")/lib.sh"

tag_colour='#0000C8'
comment_colour='#007070'
page_green='rgb(238,255,238)'

e2e_start_display
page="$e2e_work/page.htm"
printf '<B>bold</B> text\r\n<!-- a comment -->\r\n<A href="x.htm">link</A>\r\n' >"$page"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

# The text area as the screen shows it: the pale green part of a screenshot. The focus goes to
# the root window first, so no caret blinks in it.
text_area() {
    import -window root "$e2e_work/shot.png" 2>/dev/null || return 1
    local box
    box=$(convert "$e2e_work/shot.png" -fill black +opaque "$page_green" -trim \
        -format '%wx%h%O' info: 2>/dev/null) || return 1
    convert "$e2e_work/shot.png" -crop "$box" +repage "$1" 2>/dev/null
}
# How many pixels of the image are exactly the colour.
pixels_of() {
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The text area once it shows text and two screenshots in a row agree.
settled_text_area() {
    text_area "$e2e_work/a.png" || return 1
    text_area "$1" || return 1
    [ "$(compare -metric AE "$e2e_work/a.png" "$1" null: 2>&1)" = 0 ] || return 1
    local size green
    size=$(identify -format '%[fx:w*h]' "$1") green=$(pixels_of "$1" "$page_green")
    [ $((size - green)) -gt 200 ]
}
has_colour() { settled_text_area "$1" && [ "$(pixels_of "$1" "$2")" -gt 0 ]; }
lacks_colour() { settled_text_area "$1" && [ "$(pixels_of "$1" "$2")" -eq 0 ]; }
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
unfocus() { xdotool windowfocus "$root" 2>/dev/null || true; }

if [ -n "$before_program" ]; then
    # The build from before, on a settings folder of its own.
    XDG_CONFIG_HOME="$e2e_work/before" "$before_program" "$page" >/dev/null 2>&1 &
    before_pid=$!
    unfocus
    e2e_until settled_text_area "$e2e_work/before.png" || fail "the earlier build's page was not drawn"
    kill "$before_pid"
    wait "$before_pid" 2>/dev/null
    before_gone() { ! xdotool search --pid "$before_pid" >/dev/null 2>&1; }
    e2e_until before_gone || fail "the earlier build's window stayed"
fi

# First start: off, so one colour as before.
e2e_start_program "$page"
e2e_wait_main
unfocus
e2e_until lacks_colour "$e2e_work/off.png" "$tag_colour" || fail "the page was drawn in colour at the first start"
if [ -n "$before_program" ]; then
    same_image "$e2e_work/off.png" "$e2e_work/before.png" || fail "with the colours off the page differs from the earlier build's"
fi

# Switched on through the menu: the tag and the comment in their colours.
e2e_focus "$main"
e2e_menu alt+v h
unfocus
e2e_until has_colour "$e2e_work/on.png" "$tag_colour" || fail "no pixel of the tag colour"
[ "$(pixels_of "$e2e_work/on.png" "$comment_colour")" -gt 0 ] || fail "no pixel of the comment colour"
e2e_exit

# The next start remembers it; switched off, the page is as at the first start.
e2e_start_program "$page"
e2e_wait_main
unfocus
e2e_until has_colour "$e2e_work/again.png" "$comment_colour" || fail "the colours were not kept for the next start"
e2e_focus "$main"
e2e_menu alt+v h
unfocus
e2e_until lacks_colour "$e2e_work/off2.png" "$tag_colour" || fail "the colours stayed after switching them off"
same_image "$e2e_work/off2.png" "$e2e_work/off.png" || fail "switched off, the page differs from the first start's"
e2e_exit
echo "e2e: tags and comments in their colours when on; the page as before when off"
