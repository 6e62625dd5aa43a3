# Shared by the real-window tests: a scratch folder, an X server of their own and waits.
# Sourced; sets work, DISPLAY, XDG_CONFIG_HOME, XDG_RUNTIME_DIR; cleans up on exit.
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
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
