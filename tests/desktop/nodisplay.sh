#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program started without a display it can reach, as from a terminal over ssh: it prints
# one plain line on standard error, in Japanese under a Japanese locale, and ends with status 1;
# no message of Qt's, no backtrace.
# Usage: nodisplay.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "nodisplay: $*" >&2; exit 1; }

# A display number no X server listens on.
free=4711
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# locale | DISPLAY ("-": not set) | what the one line says
while IFS='|' read -r locale display expected; do
  unset=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u DISPLAY)
  set_display=()
  [ "$display" = - ] || set_display=("DISPLAY=${display//FREE/$free}")
  expected=${expected//FREE/$free}
  status=0
  env "${unset[@]}" LC_ALL="$locale" LANG="$locale" XDG_CONFIG_HOME="$work/config" \
    XDG_STATE_HOME="$work/state" "${set_display[@]}" \
    "$program" >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" -eq 1 ] || { cat "$work/err" >&2; fail "$locale, DISPLAY=$display: status $status"; }
  [ ! -s "$work/out" ] || fail "$locale, DISPLAY=$display: wrote on standard output"
  [ "$(cat "$work/err")" = "$expected" ] && [ "$(wc -l <"$work/err")" -eq 1 ] ||
    { cat "$work/err" >&2; fail "$locale, DISPLAY=$display: not the one line '$expected'"; }
done <<'TABLE'
C.UTF-8|-|quillmere: no display to open a window on (DISPLAY is not set)
C.UTF-8|:FREE|quillmere: cannot open a window on display :FREE
ja_JP.UTF-8|-|quillmere: ディスプレイがないため、ウィンドウを開けません（DISPLAY が設定されていません）
ja_JP.UTF-8|:FREE|quillmere: ディスプレイ :FREE に接続できないため、ウィンドウを開けません
TABLE
echo "nodisplay: one plain line and status 1 without a display"
