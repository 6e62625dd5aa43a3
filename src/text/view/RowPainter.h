// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/view/RowGeometry.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRect;
class TextColouring;

// What a row is painted with besides its text; positions are in the row's block.
struct RowLook {
    // The text cursor when it is in this row, else -1; the input method's composition stands
    // there, and the caret when it is shown.
    int cursor = -1;
    bool caretShown = false;
    QString preedit;
    QList<QTextLayout::FormatRange> preeditFormats;
    int preeditCursor = 0;
    bool preeditHidesCaret = false;
    // The selection; none when they are equal. It may start or end in another block.
    int selectionStart = 0;
    int selectionEnd = 0;
    int dropAt = -1; // where dragged text would go, or -1
    QColor text;
    QBrush highlight;
    QBrush highlightedText;
    TextColouring* colouring = nullptr; // none: all in the text colour
};

// Paints one row of a document, without a widget: only the part of a long row that is exposed,
// where RowGeometry says it stands, so that it looks as the whole row laid out at once. The
// glyphs are those RowGeometry shaped and keeps; a row with a selection or a composition in it
// is laid out anew with them as formats.
class RowPainter
{
public:
    explicit RowPainter(const RowGeometry& geometry) : m_geometry(geometry) {}

    // Paints row r with its start at x and its top at top, the part inside exposed.
    void paintTextLine(QPainter& painter, const RowGeometry::Row& r, qreal x, int top,
                       const QRect& exposed, const RowLook& look) const;

private:
    void paintLaidOut(QPainter& painter, const RowGeometry::Row& r, const RowGeometry::Span& span,
                      qreal x, int top, const QRect& exposed, const RowLook& look) const;

    const RowGeometry& m_geometry;
};
