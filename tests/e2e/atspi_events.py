#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the text events a screen reader hears from one program, a line each
# ("object:text-changed:insert OFFSET LENGTH TEXT", "object:text-caret-moved OFFSET 0 "),
# after a first line "ready" once it listens.
# Usage: atspi_events.py PID OUTFILE
import sys

import pyatspi

pid = int(sys.argv[1])
out = open(sys.argv[2], "a", buffering=1, encoding="utf-8")


def heard(event):
    try:
        if event.host_application.get_process_id() != pid:
            return
    except Exception:
        return
    data = event.any_data if isinstance(event.any_data, str) else ""
    out.write(f"{event.type} {event.detail1} {event.detail2} {data}\n")


pyatspi.Registry.registerEventListener(
    heard, "object:text-changed", "object:text-caret-moved", "object:text-selection-changed")
out.write("ready\n")
pyatspi.Registry.start()
