#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and starts the installed program from its desktop
# entry with a file, as a file manager does (gio launch), on a path with spaces and kanji;
# bold and Save-over show that the file was opened; Exit ends the program.
# Usage: e2e_desktop.sh BUILD_DIR
set -uo pipefail
build=$1
. "$(dirname "$0")/lib.sh"
id=io.github.quillmere.Quillmere

e2e_start_display
# One component, so that the manifest written is install_manifest_Unspecified.txt and the
# user's own install_manifest.txt stays as it was.
cmake --install "$build" --prefix "$e2e_work/prefix" --component Unspecified >"$e2e_work/install.log" 2>&1 ||
    { cat "$e2e_work/install.log" >&2; fail "cmake --install failed"; }
entry="$e2e_work/prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry installed"
export PATH="$e2e_work/prefix/bin:$PATH"

mkdir -p "$e2e_work/ホーム ページ"
page="$e2e_work/ホーム ページ/日記 1.htm"
printf 'abc\r\n' >"$page"

# The launched program inherits gio's output, so its stderr is kept as for e2e_start_program.
gio launch "$entry" "$page" >"$e2e_work/app.out" 2>"$e2e_work/app.err" || fail "gio launch failed"
# Its window's class is the entry's StartupWMClass, by which docks match window and entry.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
find_by_class() { main=$(xdotool search --onlyvisible --class "^$wm_class\$" 2>/dev/null | head -n 1) && [ -n "$main" ]; }
e2e_until find_by_class || fail "no window of class $wm_class"
app_pid=$(xdotool getwindowpid "$main") || fail "no process for window $main"
[ "$(xdotool getwindowname "$main")" = Quillmere ] || fail "the window of class $wm_class is not the main window"
# The window carries the icon in several sizes, for title bars, task bars and switchers alike.
icons=$(xprop -id "$main" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u)
for size in 16 24 32 48 64; do
    grep -qx "Icon ($size x $size)" <<<"$icons" || fail "no $size x $size window icon: $icons"
done
e2e_focus "$main"

# Select all, bold, save over: the page named on the command line is the one in the window.
e2e_key ctrl+a F6 ctrl+l
printf '<B>abc\r\n</B>\r\n' >"$e2e_work/expected-page"
e2e_wait_bytes "$page" "$e2e_work/expected-page" || fail "the page from the desktop entry was not opened"

# File > Exit, as e2e_exit does; the program is gio's child, not ours, so no exit status.
e2e_menu alt+f x
e2e_until e2e_program_gone || fail "the program did not end after Exit"
app_pid=""
if grep -qE 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error:' "$e2e_work/app.err"; then
    fail "the sanitizer reported"
fi
echo "e2e: the installed program starts from its desktop entry with a file"
