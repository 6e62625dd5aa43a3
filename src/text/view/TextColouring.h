// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTextBlock>
#include <QTextLayout>

// Colours the document view draws over a block's text. They live only in the layouts the view
// paints with, never in the QTextDocument, so the undo history and the saved bytes stay as they
// are. The view asks only for the characters it lays out; a colouring that learns that colours
// changed beyond an edit (an opened comment, a missing quote) tells the view through
// DocumentTextEdit::coloursChanged.
class TextColouring
{
public:
    virtual ~TextColouring() = default;
    // Format ranges (foreground colours only) for the characters [from, from + length) of
    // block, their starts relative to from.
    virtual QList<QTextLayout::FormatRange> formats(const QTextBlock& block, int from,
                                                    int length) = 0;
};
