#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Walks the program's text area through AT-SPI as a screen reader reads on, by one kind of
# unit ("char", "word", "sentence" or "line"): the unit at offset 0, then at the end of each
# unit, until the text's end; then the unit at the end itself. Prints one JSON object: the
# text, the units walked as [start, end, text], and the unit at the end.
# Each query is a D-Bus call with its own timeout: a program that hangs on one fails the walk.
# Usage: atspi_walk.py PID KIND
import json
import sys

import pyatspi

from atspi_area import text_area

KINDS = {
    "char": pyatspi.TEXT_BOUNDARY_CHAR,
    "word": pyatspi.TEXT_BOUNDARY_WORD_START,
    "sentence": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "line": pyatspi.TEXT_BOUNDARY_LINE_START,
}


def main():
    pid = int(sys.argv[1])
    kind = KINDS[sys.argv[2]]
    area = text_area(pid)
    if area is None:
        return
    text = area.queryText()
    count = text.characterCount
    units = []
    offset = 0
    while offset < count and len(units) <= count:
        got, start, end = text.getTextAtOffset(offset, kind)
        units.append([start, end, got])
        if end <= offset:
            break
        offset = end
    got, start, end = text.getTextAtOffset(count, kind)
    print(json.dumps({"text": text.getText(0, -1), "units": units,
                      "atEnd": [start, end, got]}, ensure_ascii=False))


main()
