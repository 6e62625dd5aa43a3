#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Live preview in a real browser: the real program opens a page whose picture is relative,
# text is typed and not saved, View > ライブプレビュー hands an address to the desktop's opener
# (a recording xdg-open first on PATH), and headless Chromium loads it: the DOM holds the typed
# text and the picture loaded. More is typed; once the page's version has changed the DOM holds
# that too. Closing the document ends the preview. Then Exit.
# Usage: e2e_livepreview.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
. "$(dirname "$0")/lib.sh"

browser=$(command -v chromium) || fail "chromium is not installed (scripts/setup installs it)"
e2e_start_display

mkdir -p "$e2e_work/bin" "$e2e_work/site/img"
record="$e2e_work/opened.txt"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$record" >"$e2e_work/bin/xdg-open"
chmod +x "$e2e_work/bin/xdg-open"
export PATH="$e2e_work/bin:$PATH"
unset BROWSER DEFAULT_BROWSER

convert -size 6x4 xc:red "$e2e_work/site/img/dot.png" || fail "no picture"
page="$e2e_work/site/page.htm"
# The picture writes its natural width into the DOM once it has loaded.
printf '<HTML><BODY>\r\n<IMG src="img/dot.png" onload="this.setAttribute(%s, this.naturalWidth)">\r\n<P>\r\n' \
    "'data-width'" >"$page"
cp "$page" "$e2e_work/original"

e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_key ctrl+End
e2e_type "LIVE-ONE"

e2e_menu alt+v p
recorded() { [ -s "$record" ]; }
e2e_until recorded || fail "live preview did not reach xdg-open"
url=$(head -n 1 "$record")
[[ "$url" =~ ^http://127\.0\.0\.1:([0-9]+)(/[0-9a-f]{32}/[0-9]+/page\.htm)$ ]] ||
    fail "xdg-open got '$url'"
port=${BASH_REMATCH[1]}
path=${BASH_REMATCH[2]}

# The body of a GET, read by its Content-Length.
http_get() {
    local line length=0 body=""
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\n\r\n' "$1" "$port" >&3
    while IFS= read -r -t "$E2E_TIMEOUT" line <&3; do
        line=${line%$'\r'}
        [ -n "$line" ] || break
        case "${line,,}" in content-length:*) length=${line#*:} length=${length// /} ;; esac
    done
    [ "$length" -eq 0 ] || LC_ALL=C IFS= read -r -N "$length" -t "$E2E_TIMEOUT" body <&3
    exec 3<&-
    printf '%s' "$body"
}

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
dump_dom() {
    timeout "$E2E_TIMEOUT" "$browser" --headless --disable-gpu --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --no-proxy-server "${sandbox[@]}" --user-data-dir="$(mktemp -d -p "$e2e_work")" \
        --dump-dom "$url" 2>>"$e2e_work/browser.err"
}

dom=$(dump_dom) || fail "chromium could not load $url: $(tail -n 5 "$e2e_work/browser.err")"
grep -q 'LIVE-ONE' <<<"$dom" || fail "the DOM lacks the typed text: $dom"
grep -q 'data-width="6"' <<<"$dom" || fail "the relative picture did not load: $dom"
cmp -s "$page" "$e2e_work/original" || fail "the preview changed the file"

version=$(http_get "$path?quillmere-version")
[ -n "$version" ] || fail "no version"
e2e_focus "$main"
e2e_type "LIVE-TWO"
changed() { v=$(http_get "$path?quillmere-version") && [ -n "$v" ] && [ "$v" != "$version" ]; }
e2e_until changed || fail "the version stayed $version"
# The version moves with the first key; the page holds all of them once the program has them.
typed() { http_get "$path" | grep -q 'LIVE-ONELIVE-TWO'; }
e2e_until typed || fail "the page never held all the typed text"
dom=$(dump_dom) || fail "chromium could not load $url again"
grep -q 'LIVE-ONELIVE-TWO' <<<"$dom" || fail "the DOM does not follow the typing: $dom"

# Closing the document (without saving) ends its preview: the server goes with the last one.
e2e_focus "$main"
e2e_menu alt+f c
e2e_wait_other "save question"
e2e_focus "$other"
e2e_key alt+n
e2e_wait_gone "$other"
server_gone() { ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
e2e_until server_gone || fail "the server still answers after its document closed"

e2e_exit
echo "e2e: the browser shows the typed page with its picture and follows the typing"
