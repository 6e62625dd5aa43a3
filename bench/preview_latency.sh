#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How soon the live preview follows typing in a real browser (headless Chromium or Firefox): the real
# program on a private Xvfb previews a page; the desktop's opener (a stand-in first on PATH)
# starts the browser with the address it gets, as xdg-open would. Each round types a short
# mark; the page, once loaded, reports its text to a small server here; the time from the last
# key to that report is one sample. Then a burst of keys, to count how often the page reloaded
# while typing went on. Prints the median and the spread; asserts nothing.
# Usage: bench/preview_latency.sh PROGRAM [ROUNDS [chromium|firefox-esr]]
set -uo pipefail
E2E_PROGRAM=$1
rounds=${2:-15}
kind=${3:-chromium}
. "$(dirname "$0")/../tests/e2e/lib.sh"

browser=$(command -v "$kind") || fail "$kind is not installed"
e2e_start_display
mkdir -p "$e2e_work/bin" "$e2e_work/site" "$e2e_work/profile"
sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox
if [ "$kind" = chromium ]; then
    options="--headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --no-proxy-server $sandbox \
  --user-data-dir=$e2e_work/profile"
else
    options="--headless --no-remote --profile $e2e_work/profile"
fi
cat >"$e2e_work/bin/xdg-open" <<SH
#!/bin/sh
echo \$\$ >"$e2e_work/browser.pid"
exec "$browser" $options "\$1" >"$e2e_work/browser.log" 2>&1
SH
chmod +x "$e2e_work/bin/xdg-open"
export PATH="$e2e_work/bin:$PATH"

reports="$e2e_work/reports.txt"
: >"$reports"
python3 -c '
import http.server, sys, time, urllib.parse
out = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        q = urllib.parse.urlsplit(self.path).query
        with open(out, "a") as f:
            f.write("%.6f %s\n" % (time.time(), urllib.parse.unquote(q)))
        self.send_response(204); self.end_headers()
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()' "$reports" >"$e2e_work/port" &
server_pid=$!
stop_all() {
    kill "$server_pid" 2>/dev/null
    if [ -s "$e2e_work/browser.pid" ]; then
        local pid
        pid=$(cat "$e2e_work/browser.pid")
        kill "$pid" 2>/dev/null
        browser_gone() { ! kill -0 "$pid" 2>/dev/null; }
        e2e_until browser_gone || true
    fi
    e2e_cleanup
}
trap stop_all EXIT
has_port() { [ -s "$e2e_work/port" ]; }
e2e_until has_port || fail "no report server"
rport=$(cat "$e2e_work/port")
page="$e2e_work/site/page.htm"
printf '<html><head><script>addEventListener("load",function(){new Image().src="http://127.0.0.1:%s/?"+encodeURIComponent(document.body.innerText);});</script></head><body>\r\n<p>' \
    "$rport" >"$page"

e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_key ctrl+End
e2e_menu alt+v p
loaded() { [ -s "$reports" ]; }
e2e_until loaded || fail "the browser never showed the preview"

samples=()
for i in $(seq 1 "$rounds"); do
    mark=$(printf 'M%03dX' "$i")
    e2e_focus "$main"
    e2e_type "$mark"
    start=$(date +%s.%N)
    shown() { grep -q "$mark" "$reports"; }
    e2e_until shown || fail "round $i never showed"
    at=$(grep -m 1 "$mark" "$reports" | cut -d' ' -f1)
    samples+=("$(python3 -c "print(round(($at - $start) * 1000))")")
done
before=$(wc -l <"$reports")
e2e_focus "$main"
xdotool type --clearmodifiers --delay 60 "abcdefghijklmnopqrstuvwxyz0123"
burst_end=$(date +%s.%N)
done_typing() { grep -q 'abcdefghijklmnopqrstuvwxyz0123' "$reports"; }
e2e_until done_typing || fail "the burst never showed"
loads=$(( $(wc -l <"$reports") - before ))
python3 -c '
import statistics, sys
s = sorted(int(x) for x in sys.argv[3:])
print("preview latency, %s headless, %d rounds: median %d ms, min %d, max %d" %
      (sys.argv[1], len(s), statistics.median(s), s[0], s[-1]))
print("a burst of 30 keys, 60 ms apart: %s page loads" % sys.argv[2])' "$kind" "$loads" "${samples[@]}"
