#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints what a screen reader finds of the program's showing lists through AT-SPI, one JSON
# object a list: its name, role, whether it is showing, and the names of its items and of the
# selected ones; nothing when there is none.
# Usage: atspi_list.py PID
import json
import sys

import pyatspi

from atspi_area import application


def lists(acc, depth=0):
    if acc is None or depth > 40:
        return
    try:
        if acc.getRole() == pyatspi.ROLE_LIST:
            yield acc
        for i in range(acc.childCount):
            yield from lists(acc.getChildAtIndex(i), depth + 1)
    except Exception:
        return


def main():
    app = application(int(sys.argv[1]))
    for found in lists(app) if app is not None else []:
        if not found.getState().contains(pyatspi.STATE_SHOWING):
            continue
        items = [found.getChildAtIndex(i) for i in range(found.childCount)]
        print(json.dumps({
            "name": found.name,
            "role": found.getRoleName(),
            "items": [item.name for item in items],
            "selected": [item.name for item in items
                         if item.getState().contains(pyatspi.STATE_SELECTED)],
        }, ensure_ascii=False))


main()
