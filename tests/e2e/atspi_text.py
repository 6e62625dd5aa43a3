#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints what a screen reader reads of the program's text area through AT-SPI, as one JSON
# object (role, text, caret, selection, states, the word and the sentence at the caret, the
# area's box on the screen, and for each OFFSET given its character's box and the offset a
# screen reader finds inside that box near its leading edge, where a click puts the caret
# before the character), or nothing when it is not there yet.
# Usage: atspi_text.py PID [OFFSET...]
import json
import sys

import pyatspi

from atspi_area import text_area


def main():
    pid = int(sys.argv[1])
    offsets = [int(o) for o in sys.argv[2:]]
    area = text_area(pid)
    if area is None:
        return
    text = area.queryText()
    screen = pyatspi.DESKTOP_COORDS
    boxes = [list(text.getCharacterExtents(o, screen)) for o in offsets]
    selections = [list(text.getSelection(i)) for i in range(text.getNSelections())]
    print(json.dumps({
        "role": area.getRoleName(),
        "text": text.getText(0, -1),
        "caret": text.caretOffset,
        "selections": selections,
        "editable": area.queryEditableText() is not None,
        # What a screen reader reads at the caret after a move by word or sentence.
        "word": list(text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_WORD_START)),
        "sentence": list(text.getTextAtOffset(text.caretOffset,
                                              pyatspi.TEXT_BOUNDARY_SENTENCE_START)),
        "box": list(area.queryComponent().getExtents(screen)),
        "boxes": boxes,
        "at": [text.getOffsetAtPoint(x + w // 4, y + h // 2, screen) for x, y, w, h in boxes],
    }, ensure_ascii=False))


main()
