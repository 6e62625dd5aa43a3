#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Types a small page into the real program with View > 入力補完 on: "</" is followed by the
# open element's name, the list of names shows in a window of its own over the main window
# without taking the keyboard, Tab takes a name and then a value, and the saved page holds
# exactly what was typed and completed; a screen reader reads the list through AT-SPI. The
# next start keeps the option on.
# Usage: e2e_completion.sh PROGRAM
set -uo pipefail
E2E_PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

e2e_start_display
e2e_start_atspi
page="$e2e_work/page.htm"
printf '<HTML>\r\n<BODY>\r\n' >"$page"

# The list: a mapped window of the program that no window manager frames.
list_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        [ "$w" != "$main" ] || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        list=$w
        return 0
    done
    return 1
}
list_gone() { ! list_shown; }
# What AT-SPI gives of the showing lists is exactly $1.
reader_hears() {
    /usr/bin/python3 "$here/atspi_list.py" "$app_pid" >"$e2e_work/lists.json" 2>/dev/null
    [ "$(cat "$e2e_work/lists.json")" = "$1" ]
}
inside_main() {
    local lx ly lw lh mx my mw mh
    read -r lx ly lw lh < <(e2e_client_of "$list")
    read -r mx my mw mh < <(e2e_client_of "$main")
    [ "$lx" -ge "$mx" ] && [ "$ly" -ge "$my" ] && [ $((ly + lh)) -le $((my + mh)) ] &&
        [ "$lw" -gt 20 ] && [ "$lh" -gt 10 ]
}

e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_menu alt+v c
e2e_key ctrl+End
e2e_type '<TA'
e2e_until list_shown || fail "no list of names after <TA"
inside_main || fail "the list is not over the text: $(e2e_client_of "$list")"
e2e_has_focus "$main" || fail "the list took the focus"
e2e_keyboard_free || fail "the list grabbed the keyboard"
heard='{"name": "入力補完", "role": "list", "items": ["TABLE"], "selected": ["TABLE"]}'
e2e_until reader_hears "$heard" || fail "a screen reader reads of the list: $(cat "$e2e_work/lists.json")"
e2e_key Tab
e2e_type '><TR><TD>x</'
e2e_type '</'
e2e_type '</'
e2e_type '<P AL'
e2e_key Tab
e2e_type 'c'
e2e_key Tab
e2e_type '>x</'
e2e_key ctrl+l
printf '<HTML>\r\n<BODY>\r\n<TABLE><TR><TD>x</TD></TR></TABLE><P ALIGN="center">x</P>\r\n' \
    >"$e2e_work/expected"
e2e_wait_bytes "$page" "$e2e_work/expected" || fail "the saved page is not what was typed and completed"
list_gone || fail "the list stayed open"
e2e_exit

# The next start completes as well.
printf '<p>\r\n' >"$page"
e2e_start_program "$page"
e2e_wait_main
e2e_focus "$main"
e2e_key ctrl+End
e2e_type '<b>x</'
e2e_key ctrl+l
printf '<p>\r\n<b>x</b>\r\n' >"$e2e_work/expected"
e2e_wait_bytes "$page" "$e2e_work/expected" || fail "completion was not kept for the next start"
e2e_exit
echo "e2e: a page typed with completion on saves what was typed and completed"
