// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QTextBlock>

// Colours the document view draws over a block's text. They live only in what the view
// paints, never in the QTextDocument, so the undo history and the saved bytes stay as they
// are, and they never change where a character stands. The view asks only for the characters
// it paints; a colouring that learns that colours changed beyond an edit (an opened comment, a
// missing quote) tells the view through DocumentTextEdit::coloursChanged.
class TextColouring
{
public:
    struct Run {
        int start;
        int length;
        QColor colour;
    };
    virtual ~TextColouring() = default;
    // The coloured runs of the characters [from, from + length) of block, their starts
    // relative to from, in order and apart; characters in none keep the text colour.
    virtual QList<Run> colours(const QTextBlock& block, int from, int length) = 0;
};
