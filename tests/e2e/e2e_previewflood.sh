#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A flood against the live preview's server, with the program held to the desktop's usual 1,024
# descriptors: another user and this user each open far more idle connections than that. While
# they are held, the real window takes typed text and Save-over still saves it; the program
# stays up, and once the flood ends the preview answers again.
# Usage: e2e_previewflood.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

e2e_start_display
mkdir -p "$e2e_work/bin" "$e2e_work/site"
record="$e2e_work/opened.txt"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$record" >"$e2e_work/bin/xdg-open"
chmod +x "$e2e_work/bin/xdg-open"
export PATH="$e2e_work/bin:$PATH"
page="$e2e_work/site/page.htm"
printf '<HTML><BODY>\r\n<P>\r\n' >"$page"

(ulimit -n 1024 && exec "$E2E_PROGRAM" "$page") >"$e2e_work/app.out" 2>"$e2e_work/app.err" &
app_pid=$!
e2e_wait_main
e2e_focus "$main"
e2e_menu alt+v p
recorded() { [ -s "$record" ]; }
e2e_until recorded || fail "live preview did not reach xdg-open"
login=$(grep -o 'url=http://[^"]*' "$(head -n 1 "$record" | sed 's|^file://||')" | cut -c5-)
[[ "$login" =~ ^http://([a-z0-9.]+):([0-9]+)/ ]] || fail "the opener's page leads to '$login'"
port=${BASH_REMATCH[2]}

# Opens COUNT connections and holds them, idle, until killed; prints its pid and how many it got.
cat >"$e2e_work/flood.py" <<'PY'
import os, resource, socket, sys, time
port, count = int(sys.argv[1]), int(sys.argv[2])
resource.setrlimit(resource.RLIMIT_NOFILE, (count + 64, count + 64))
held = []
for _ in range(count):
    s = socket.socket()
    s.setblocking(False)
    try:
        s.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    except OSError:
        s.close()
        continue
    held.append(s)
print(os.getpid(), len(held), flush=True)
while True:
    time.sleep(60)
PY
flood=$(cat "$e2e_work/flood.py")
# Only root can be another user; otherwise this user floods twice.
other=()
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
    other=(runuser -u nobody --)
fi
"${other[@]}" /usr/bin/python3 -c "$flood" "$port" 1500 >"$e2e_work/nobody.flood" &
/usr/bin/python3 -c "$flood" "$port" 1500 >"$e2e_work/self.flood" &
flooding() { [ -s "$e2e_work/nobody.flood" ] && [ -s "$e2e_work/self.flood" ]; }
e2e_until flooding || fail "the floods did not start"
read -r nobody_pid got_nobody <"$e2e_work/nobody.flood"
read -r self_pid got_self <"$e2e_work/self.flood"
trap 'kill $nobody_pid $self_pid 2>/dev/null; e2e_cleanup' EXIT
echo "e2e: flood: $got_nobody connections from ${other[*]:-this user}, $got_self from this user"

# During the flood: type, Save-over, and the file holds the text.
e2e_focus "$main"
e2e_key ctrl+End
e2e_type "SAVED-DURING-FLOOD"
e2e_key ctrl+l
printf '<HTML><BODY>\r\n<P>\r\nSAVED-DURING-FLOOD\r\n' >"$e2e_work/expected"
e2e_wait_bytes "$page" "$e2e_work/expected" || fail "Save-over did not save during the flood"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the flood"
descriptors=$(ls "/proc/$app_pid/fd" | wc -l)
[ "$descriptors" -lt 200 ] || fail "the program holds $descriptors descriptors"

# The flood ends; the server answers again (a 403 without the cookie is an answer).
kill "$nobody_pid" "$self_pid"
answers() {
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3
    local line
    IFS= read -r -t 5 line <&3
    exec 3<&-
    [[ "$line" == HTTP/1.1\ 403* ]]
}
e2e_until answers || fail "the server did not answer after the flood"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the flood"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
echo "e2e: the editor saved and stayed up through a flood of idle connections"
