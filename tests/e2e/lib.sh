# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the real-window tests: a display of their own, the program with its stderr
# kept, and waits that end on a condition (a window mapped, focused or gone, a file's bytes,
# the program's exit), each bounded so that nothing hangs.
# Source it, then call e2e_start_display first. Keys go through XTEST to the focused window,
# never with --window: a key that closes its window would otherwise fail on its release.
# A key is sent only where it cannot go astray: after e2e_focus, which waits until the window
# has the focus and no client grabs the keyboard, or inside a menu opened by e2e_menu.

E2E_TIMEOUT=${E2E_TIMEOUT:-30}
# The helper scripts import each other; nothing is written into the source tree.
export PYTHONDONTWRITEBYTECODE=1
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_work=$(mktemp -d)
e2e_xvfb_pid=""
e2e_wm_pid=""
app_pid=""
# Helpers started for the test (buses, listeners), ended last first.
e2e_helper_pids=()

e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    local i
    for ((i = ${#e2e_helper_pids[@]} - 1; i >= 0; i--)); do
        kill "${e2e_helper_pids[i]}" 2>/dev/null
        # Gone before its folder is: a bus writes its log as it ends.
        wait "${e2e_helper_pids[i]}" 2>/dev/null
    done
    [ -n "$e2e_wm_pid" ] && kill "$e2e_wm_pid" 2>/dev/null
    [ -n "$e2e_xvfb_pid" ] && kill "$e2e_xvfb_pid" 2>/dev/null
    rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

# Stops the test with a reason and what the program wrote on stderr.
fail() {
    echo "e2e: $*" >&2
    if [ -n "$e2e_xvfb_pid" ] && ! kill -0 "$e2e_xvfb_pid" 2>/dev/null; then
        echo "e2e: Xvfb is no longer running; its log:" >&2
        sed 's/^/  | /' "$e2e_work/xvfb.log" >&2
    fi
    if [ -s "$e2e_work/app.err" ]; then
        echo "e2e: the program's stderr:" >&2
        sed 's/^/  | /' "$e2e_work/app.err" >&2
    fi
    exit 1
}

# Runs a test command until it succeeds, for at most E2E_TIMEOUT seconds.
e2e_until() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

e2e_display_answers() {
    kill -0 "$e2e_xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$e2e_work/xvfb.log")"
    xdpyinfo >/dev/null 2>&1
}

# A display of our own; its number comes from Xvfb itself, so parallel tests never collide.
# -noreset: a server resets when its last client leaves, and a program that connects during the
# reset (right after the readiness check, or between two xdotool calls) is turned away.
e2e_start_display() {
    local fifo="$e2e_work/displayfd" display
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
        >"$e2e_work/xvfb.log" 2>&1 &
    e2e_xvfb_pid=$!
    read -r -t "$E2E_TIMEOUT" display <"$fifo" || fail "Xvfb did not start: $(cat "$e2e_work/xvfb.log")"
    export DISPLAY=":$display"
    e2e_until e2e_display_answers || fail "Xvfb on $DISPLAY does not answer: $(cat "$e2e_work/xvfb.log")"
    export QT_QPA_PLATFORM=xcb
    export XDG_CONFIG_HOME="$e2e_work/config"
    export XDG_RUNTIME_DIR="$e2e_work/runtime"
    # Backups and recovery copies of the test's own.
    export XDG_STATE_HOME="$e2e_work/state"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_STATE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
}

e2e_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# A window manager, as users have; ready once it has claimed the root window.
e2e_start_wm() {
    openbox --sm-disable >"$e2e_work/wm.log" 2>&1 &
    e2e_wm_pid=$!
    e2e_until e2e_wm_running || fail "openbox did not start"
}

# Starts the program with the given arguments; its stderr is kept for fail.
e2e_start_program() {
    "$E2E_PROGRAM" "$@" >"$e2e_work/app.out" 2>"$e2e_work/app.err" &
    app_pid=$!
}

e2e_find_main() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Quillmere" ]; then
            main=$w
            return 0
        fi
    done
    return 1
}

# Sets $main to the program's main window once it is mapped.
e2e_wait_main() {
    main=""
    e2e_until e2e_find_main || fail "no main window"
}

e2e_has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# No client holds the keyboard grabbed. A menu or a completion list grabs it while open; the
# program lets the grab go only once it has handled the key that closes the popup, and until
# then the X server sends every key to the popup's window, where Qt drops it.
e2e_keyboard_free() {
    /usr/bin/python3 "$e2e_dir/keyboard_free.py"
}

# Window $1 has the X focus and nobody grabs the keyboard: a key sent now reaches $1, and the
# program reads it after the FocusIn, which the X server queued first.
e2e_ready() {
    e2e_has_focus "$1" && e2e_keyboard_free && e2e_has_focus "$1"
}

# Gives a window the keyboard focus and waits until the X server says it has it and no grab
# would take the next key elsewhere.
e2e_focus() {
    if [ -n "$e2e_wm_pid" ]; then
        xdotool windowactivate "$1" 2>/dev/null || true
    else
        xdotool windowfocus "$1" 2>/dev/null || true
    fi
    e2e_until e2e_has_focus "$1" || fail "window $1 did not take the focus"
    e2e_until e2e_ready "$1" || fail "the keyboard stayed grabbed while window $1 had the focus"
}

e2e_find_other() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [ "$w" != "$main" ] || continue
        # A menu that is opening or closing is an override-redirect window, not a dialog.
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: no' || continue
        other=$w
        return 0
    done
    return 1
}

# Sets $other to a mapped window of the program that is not the main window (a dialog).
e2e_wait_other() {
    other=""
    e2e_until e2e_find_other || fail "no ${1:-second} window"
}

# Answers a file dialog that opens now ($1 names it for a failure) with the file name $2 and
# Return, and waits until it is gone.
e2e_file_dialog() {
    e2e_wait_other "$1"
    local dialog=$other
    e2e_focus "$dialog"
    e2e_type "$2"
    e2e_key Return
    e2e_wait_gone "$dialog"
}

e2e_gone() {
    ! xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$1"
}

# Under a window manager, also until it has let the window go: it moves the focus of a closed
# window in its own time.
e2e_unmanaged() {
    ! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$(printf '0x%x' "$1")"
}

e2e_wait_gone() {
    e2e_until e2e_gone "$1" || fail "window $1 did not close"
    [ -z "$e2e_wm_pid" ] || e2e_until e2e_unmanaged "$1" ||
        fail "the window manager still manages window $1"
}

# The place and size of window $1 itself, "left top width height".
e2e_client_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The outer frame of window $1 as the X server has it, "left top width height": the window
# manager's frame (the ancestor just below the root), or the window itself without one.
e2e_frame_of() {
    local w=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/{print $4}')
    while parent=$(xwininfo -children -id "$w" | awk '/Parent window id:/{print $4}') &&
        [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        w=$parent
    done
    e2e_client_of "$w"
}

# Keys to the focused window.
e2e_key() {
    xdotool key --clearmodifiers "$@"
}

e2e_type() {
    xdotool type --clearmodifiers --delay 10 "$1"
}

e2e_keyboard_grabbed() {
    ! e2e_keyboard_free
}

# A menu command: the key that opens the menu ($1), then, once the open menu holds the keyboard,
# the keys that choose in it; returns once the menu has let the keyboard go, so that the next
# key goes to the focus window again.
e2e_menu() {
    e2e_key "$1"
    e2e_until e2e_keyboard_grabbed || fail "$1 opened no menu"
    shift
    e2e_key "$@"
    e2e_until e2e_keyboard_free || fail "the menu did not close after $*"
}

e2e_same_bytes() {
    [ -f "$1" ] && cmp -s "$1" "$2"
}

# Waits until a file holds exactly the bytes of another.
e2e_wait_bytes() {
    if ! e2e_until e2e_same_bytes "$1" "$2"; then
        echo "got:" >&2
        od -c "$1" >&2 || true
        echo "expected:" >&2
        od -c "$2" >&2
        return 1
    fi
}

e2e_program_gone() {
    ! kill -0 "$app_pid" 2>/dev/null
}

# Ends the program through its own File > Exit and checks that it ended cleanly.
e2e_exit() {
    e2e_focus "$main"
    e2e_menu alt+f x
    e2e_until e2e_program_gone || fail "the program did not end after Exit"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    if grep -qE 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error:' "$e2e_work/app.err"; then
        fail "the sanitizer reported"
    fi
}

# A session bus of the test's own with the accessibility bus on it, as a desktop with a screen
# reader has: call it after e2e_start_display (the bus launcher names its bus on the display)
# and before e2e_start_program.
e2e_start_atspi() {
    local fifo="$e2e_work/busaddress"
    mkfifo "$fifo"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$fifo" \
        >"$e2e_work/dbus.log" 2>&1 &
    e2e_helper_pids+=($!)
    read -r -t "$E2E_TIMEOUT" DBUS_SESSION_BUS_ADDRESS <"$fifo" ||
        fail "no session bus: $(cat "$e2e_work/dbus.log")"
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$e2e_work/atspi.log" 2>&1 &
    e2e_helper_pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Runs a Python condition on `a`, the JSON object in file $1.
e2e_holds() {
    [ -s "$1" ] &&
        /usr/bin/python3 -c 'import json, sys; a = json.load(open(sys.argv[1])); sys.exit(not eval("(" + sys.argv[2] + ")"))' \
            "$1" "$2"
}

# The program's text area as AT-SPI gives it satisfies a condition on `a` (see atspi_text.py;
# further arguments are offsets whose character boxes it reads); it stays in $e2e_work/area.json.
e2e_area_shows() {
    local condition=$1
    shift
    /usr/bin/python3 "$e2e_dir/atspi_text.py" "$app_pid" "$@" >"$e2e_work/area.json" 2>/dev/null
    e2e_holds "$e2e_work/area.json" "$condition"
}

# e2e_wait_area CONDITION REASON [OFFSET...]
e2e_wait_area() {
    local condition=$1 reason=$2
    shift 2
    e2e_until e2e_area_shows "$condition" "$@" ||
        fail "$reason; AT-SPI gives: $(cat "$e2e_work/area.json")"
}

# One value of the last area read, printed by a Python expression on `a`.
e2e_area_value() {
    /usr/bin/python3 -c 'import json, sys; a = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' \
        "$e2e_work/area.json" "$1"
}

# Records the text events a screen reader hears from the program in $e2e_events, a line each.
e2e_listen() {
    e2e_events="$e2e_work/events"
    /usr/bin/python3 "$e2e_dir/atspi_events.py" "$app_pid" "$e2e_events" 2>"$e2e_work/events.err" &
    e2e_helper_pids+=($!)
    e2e_wait_heard ready
}

e2e_heard() {
    grep -qxF -- "$1" "$e2e_events" 2>/dev/null
}

e2e_wait_heard() {
    e2e_until e2e_heard "$1" ||
        fail "not heard: '$1'; heard: $(cat "$e2e_events" "$e2e_work/events.err")"
}
