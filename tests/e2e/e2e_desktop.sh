#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program from its desktop
# entry with a file, as a file manager does (gio launch), on a path with spaces and kanji;
# then bold and Save-over show that the file was opened, and Exit ends the program.
# Usage: e2e_desktop.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/display.sh"
id=io.github.quillmere.Quillmere

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
entry="$work/prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry installed"
export PATH="$work/prefix/bin:$PATH"
export XDG_DATA_DIRS="$work/prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

mkdir -p "$work/ホーム ページ"
page="$work/ホーム ページ/日記 1.htm"
printf 'abc\r\n' >"$page"

gio launch "$entry" "$page" >"$work/app.log" 2>&1 || { cat "$work/app.log" >&2; fail "gio launch failed"; }
# The window's class is the entry's StartupWMClass, so docks match the two.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
main=$(timeout 15 xdotool search --sync --onlyvisible --class "^$wm_class\$" | head -n 1) ||
  { cat "$work/app.log" >&2; fail "no window of class $wm_class"; }
[ "$(xdotool getwindowname "$main")" = Quillmere ] || fail "window of class $wm_class is not the main window"
app_pid=$(xdotool getwindowpid "$main")
xdotool windowfocus --sync "$main"

# Select all, bold, save over: the page named on the command line is the one in the window.
xdotool key --window "$main" --clearmodifiers ctrl+a F6 ctrl+l
printf '<B>abc\r\n</B>\r\n' >"$work/expected-page"
wait_for_bytes "$page" "$work/expected-page" || { cat "$work/app.log" >&2; fail "the page was not opened"; }

# Exit through the File menu; the last key goes to the focused menu, not to a window by id.
xdotool key --window "$main" --clearmodifiers alt+f
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -gt 1 ] && break
  sleep 0.1
done
xdotool key --clearmodifiers x
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Exit did not end the program"
app_pid=""
if grep -v -e '^$' "$work/app.log" | grep -q .; then
  echo "e2e: the program said:" >&2; cat "$work/app.log" >&2
fi
echo "e2e: the installed program starts from its desktop entry with a file"
