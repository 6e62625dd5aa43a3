// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/view/RowPainter.h"

#include "text/view/TextColouring.h"

#include <QPainter>
#include <QRect>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

namespace
{

// Characters laid out beyond each side of what is exposed, for glyphs that overhang.
constexpr qreal Slack = 40;

} // namespace

void RowPainter::paintTextLine(QPainter& painter, const RowGeometry::Row& r, qreal x, int top,
                               const QRect& exposed, const RowLook& look) const
{
    const int caret = look.cursor;
    const bool caretHere = caret >= 0;
    const bool preedit = caretHere && !look.preedit.isEmpty();

    // The characters to lay out: all of a short row, the exposed part of a long one.
    const qreal preeditWidth = preedit ? m_geometry.width(look.preedit) : 0;
    const qreal left = exposed.left() - x - Slack;
    const qreal right = exposed.right() + 1 - x + Slack;
    const RowGeometry::Span span =
        m_geometry.span(r, left, right + (caretHere && caret < r.end ? preeditWidth : 0));
    // Plain names, not a structured binding: the lambda below captures them.
    const int a = span.from;
    const int b = span.to;
    const qreal xa = span.x + (preedit && caret < a ? preeditWidth : 0);
    const bool preeditInWindow = preedit && caret >= a && caret <= b;
    QString text = r.text.mid(a, b - a);
    const int preeditAt = caret - a;
    if (preeditInWindow)
        text.insert(preeditAt, look.preedit);
    const auto toWindow = [&](int inBlock) {
        int i = std::clamp(inBlock, a, b) - a;
        if (preeditInWindow && inBlock > caret)
            i += int(look.preedit.size());
        return i;
    };

    QTextLayout layout(text, m_geometry.font());
    layout.setTextOption(m_geometry.option(xa, int(text.size())));
    QList<QTextLayout::FormatRange> formats;
    if (look.colouring) {
        // A colour boundary inside a grapheme cluster goes to the cluster's end: Qt would shape
        // the pieces apart, and the row would no longer stand where it is measured.
        std::optional<QTextBoundaryFinder> clusters;
        const auto clusterEnd = [&](int i) {
            if (!clusters)
                clusters.emplace(QTextBoundaryFinder::Grapheme, r.text.mid(a, b - a));
            clusters->setPosition(i);
            return clusters->isAtBoundary() ? i : std::max(i, int(clusters->toNextBoundary()));
        };
        for (QTextLayout::FormatRange f : look.colouring->formats(r.block, a, b - a)) {
            const int end = clusterEnd(f.start + f.length);
            f.start = clusterEnd(f.start);
            f.length = end - f.start;
            // The preedit stands between the characters and is coloured by the input method.
            const int start = toWindow(a + f.start);
            f.length = toWindow(a + f.start + f.length) - start;
            f.start = start;
            if (preeditInWindow && f.start < preeditAt && f.start + f.length > preeditAt) {
                QTextLayout::FormatRange after = f;
                after.start = preeditAt + int(look.preedit.size());
                after.length = f.start + f.length - after.start;
                f.length = preeditAt - f.start;
                formats.append(after);
            }
            if (f.length > 0)
                formats.append(f);
        }
    }
    if (preeditInWindow) {
        for (QTextLayout::FormatRange f : look.preeditFormats) {
            f.start += preeditAt;
            formats.append(f);
        }
    }
    if (!formats.isEmpty())
        layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(16777216.0);
    layout.endLayout();

    QList<QTextLayout::FormatRange> selections;
    if (look.selectionStart < look.selectionEnd) {
        const int s = look.selectionStart;
        const int e = look.selectionEnd;
        if (s <= b && e > a) {
            QTextLayout::FormatRange range;
            range.start = toWindow(s);
            // A selected line break shows as one more selected cell at the row's end.
            range.length = toWindow(e) - range.start + (e > r.end && b == r.end ? 1 : 0);
            range.format.setBackground(look.highlight);
            range.format.setForeground(look.highlightedText);
            if (range.length > 0)
                selections.append(range);
        }
    }
    // Drawn at the window's place; the layout's own coordinates stay small on very long lines.
    const QPointF offset(x + xa, top);
    painter.setPen(look.text);
    layout.draw(&painter, offset, selections, exposed);
    if (caretHere && look.caretShown && !(preeditInWindow && look.preeditHidesCaret) &&
        caret >= a && caret <= b) {
        const int at = toWindow(caret) + (preeditInWindow ? look.preeditCursor : 0);
        layout.drawCursor(&painter, offset, at, 1);
    }
    const int drop = look.dropAt;
    if (drop >= 0 && drop >= std::max(a, r.start) && drop <= b)
        layout.drawCursor(&painter, offset, toWindow(drop), 1);
}
