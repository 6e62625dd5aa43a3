#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window under openbox, as a user meets it: after the colour mixer opened from the
# middle of three documents closes, the paste and the save land in that document; keys with
# Alt or Ctrl type nothing; at the first-start size the mixer's buttons are reached by
# scrolling the document area; the About box is a dialog of the main window that comes back
# with it; the help window opens where it was closed.
# Usage: e2e_mainwindow.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
e2e_start_wm
settings="$XDG_CONFIG_HOME/Quillmere/Quillmere.conf"
mkdir -p "$(dirname "$settings")" "$e2e_work/pages"
# 800 × 600 pixels at the screen's top-left corner.
printf '[Settings]\nMainLeft=0\nMainTop=0\nMainWidth=12000\nMainHeight=9000\n' >"$settings"

clipboard() {
    xclip -o -selection clipboard 2>&1
}
clipboard_is() {
    [ "$(clipboard)" = "$1" ]
}

# --- Three documents tiled side by side; the mixer opened from the middle one.
for name in a b c; do
    printf '%s\r\n' "$name" >"$e2e_work/pages/$name.htm"
    cp "$e2e_work/pages/$name.htm" "$e2e_work/$name.before"
done
# All three from the command line, so that no file dialog comes before the keys.
cd "$e2e_work/pages" || fail "no pages folder"
e2e_start_program a.htm b.htm c.htm
e2e_wait_main
e2e_focus "$main"
e2e_menu alt+w v
# A click in the middle of the window lands in the middle document, below its text.
read -r x y w h <<<"$(e2e_client_of "$main")"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
# The mixer, コピー (it has the focus) by Enter, then paste and save over.
e2e_key shift+F1
e2e_key Return
e2e_until clipboard_is '#000000' || fail "the clipboard holds '$(clipboard)', not #000000"
# Keys with Alt or Ctrl that are no command type nothing; F9 marks where the caret is.
e2e_key ctrl+v alt+t alt+q alt+z alt+1 ctrl+alt+t F9 ctrl+l
printf 'b\r\n#000000<br>\r\n' >"$e2e_work/b.expected"
e2e_wait_bytes "$e2e_work/pages/b.htm" "$e2e_work/b.expected" ||
    fail "the middle document did not get the colour code"
for name in a c; do
    cmp -s "$e2e_work/pages/$name.htm" "$e2e_work/$name.before" ||
        fail "$name.htm changed: $(od -c "$e2e_work/pages/$name.htm")"
done
e2e_exit

# --- The first-start size: the mixer is larger than the document area, whose scroll bars
# bring its buttons into view. The wheel over each scroll bar takes it to its end.
rm -f "$settings"
e2e_start_program
e2e_wait_main
e2e_focus "$main"
e2e_key shift+F1
read -r x y w h <<<"$(e2e_client_of "$main")"
# Along the right edge above the horizontal bar, and along the bottom above the status bar
# (18 pixels).
xdotool mousemove $((x + w - 7)) $((y + h - 55)) click --repeat 30 --delay 10 5
xdotool mousemove $((x + w / 3)) $((y + h - 25)) click --repeat 30 --delay 10 5
# コピー then stands 151 pixels left of and 62 above the window's bottom-right corner.
xdotool mousemove $((x + w - 151)) $((y + h - 62)) click 1
e2e_until clipboard_is '#000000' ||
    fail "コピー could not be reached by scrolling: the clipboard holds '$(clipboard)'"

# --- The About box: a dialog for the main window that offers no maximise, and comes back
# when the main window is restored after a window manager minimised both.
e2e_focus "$main"
e2e_menu alt+h a
e2e_wait_other "About box"
about=$other
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' ||
    fail "the About box is no dialog: $(xprop -id "$about" _NET_WM_WINDOW_TYPE)"
[ "$(xprop -id "$about" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$main")" ] ||
    fail "the About box is not transient for the main window"
# Motif functions: flags, functions, ...; neither minimise (8) nor maximise (16).
functions=$(xprop -id "$about" _MOTIF_WM_HINTS | awk -F'[=,] *' '{print $3}')
[ $((functions & 24)) -eq 0 ] || fail "Motif functions $functions allow minimise or maximise"
allowed() {
    xprop -id "$about" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MOVE
}
e2e_until allowed || fail "openbox set no allowed actions"
actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    case $actions in *"_NET_WM_ACTION_$action"*) fail "the About box allows $action: $actions" ;; esac
done
iconic() {
    xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'
}
normal() {
    xprop -id "$1" WM_STATE | grep -q 'window state: Normal'
}
xdotool windowminimize "$about"
e2e_until iconic "$about" || fail "the About box was not minimised"
wmctrl -i -a "$main" || fail "wmctrl could not restore the main window"
e2e_until normal "$about" || fail "the About box did not come back with the main window"
e2e_focus "$about"
e2e_key Escape
e2e_wait_gone "$about"

# --- The help window, moved, closed, and opened again in the next run.
e2e_focus "$main"
e2e_menu alt+h c
e2e_wait_other "help viewer"
help=$other
wmctrl -i -r "$help" -e 0,300,200,500,400 || fail "wmctrl could not move the help window"
moved() {
    [ "$(e2e_client_of "$help")" = "300 200 500 400" ]
}
e2e_until moved || fail "the help window stands at $(e2e_client_of "$help")"
left=$(e2e_frame_of "$help")
wmctrl -i -c "$help"
e2e_wait_gone "$help"
e2e_exit
e2e_start_program
e2e_wait_main
e2e_focus "$main"
e2e_menu alt+h c
e2e_wait_other "help viewer"
help=$other
at_left_place() {
    [ "$(e2e_frame_of "$help")" = "$left" ]
}
e2e_until at_left_place || fail "the help window opened at $(e2e_frame_of "$help"), not $left"
e2e_exit
echo "e2e: activation after a close, keys with Alt, scrolling to the mixer, the About box and the help window's place"
