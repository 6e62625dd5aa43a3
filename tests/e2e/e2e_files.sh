#!/usr/bin/env bash
# Drives the real program in a real X server: tags and Save-over on a file from the command
# line, then a new page saved through the real file dialog.
# Usage: e2e_files.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "e2e: $*" >&2; exit 1; }

# Waits up to 10 s for a file to hold exactly the expected bytes.
wait_for_bytes() {
  local file=$1 expected=$2
  for _ in $(seq 100); do
    if [ -f "$file" ] && cmp -s "$file" "$expected"; then return 0; fi
    sleep 0.1
  done
  echo "got:" >&2; od -c "$file" >&2 || true
  echo "expected:" >&2; od -c "$expected" >&2
  return 1
}

# A display of our own.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/pages"
chmod 700 "$XDG_RUNTIME_DIR"

page="$work/pages/page.htm"
printf 'abc\r\n' >"$page"

"$program" "$page" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Quillmere$' | head -n 1) ||
  fail "no main window"
xdotool windowfocus --sync "$main"
# Give the document window time to take the keyboard focus.
sleep 1

# Select all, bold, save over.
xdotool key --window "$main" --clearmodifiers ctrl+a F6 ctrl+l
printf '<B>abc\r\n</B>\r\n' >"$work/expected-page"
wait_for_bytes "$page" "$work/expected-page" || fail "Save-over did not write the bold page"

# A new page, saved through the file dialog under a typed name without extension.
xdotool key --window "$main" --clearmodifiers ctrl+n
sleep 0.3
xdotool key --window "$main" --clearmodifiers ctrl+s
dialog=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$w" != "$main" ] && dialog=$w
  done
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no file dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --window "$dialog" --delay 20 "$work/pages/new"
xdotool key --window "$dialog" Return
for _ in $(seq 100); do
  [ -f "$work/pages/new.htm" ] && [ "$(stat -c %s "$work/pages/new.htm")" -eq 129 ] && break
  sleep 0.1
done
size=$(stat -c %s "$work/pages/new.htm" 2>/dev/null || echo missing)
[ "$size" = 129 ] || fail "new page saved as $size bytes, not 129"
echo "e2e: tags, Save-over and the file dialog work"
