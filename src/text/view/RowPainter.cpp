// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/view/RowPainter.h"

#include "text/view/TextColouring.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRect>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{

// Characters laid out beyond each side of what is exposed, for glyphs that overhang.
constexpr qreal Slack = 40;

// The start of the grapheme cluster after i, or i where one starts: a colour boundary inside
// a cluster goes to the cluster's end.
int clusterEnd(const QTextLayout& layout, int i)
{
    return layout.isValidCursorPosition(i) ? i : layout.nextCursorPosition(i);
}

// Characters of a layout drawn in one colour.
struct Stretch {
    int from;
    int to;
    QColor colour;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};

// A layout's glyphs by colour, kept with it until its colours change: one run for each colour
// and font, as each run drawn costs as much again as its glyphs.
struct Painted {
    std::vector<Stretch> stretches;
    std::vector<std::pair<QColor, QGlyphRun>> runs;

    void add(const QColor& colour, const QGlyphRun& run)
    {
        for (auto& [c, kept] : runs) {
            if (c == colour && kept.rawFont() == run.rawFont() && kept.flags() == run.flags()) {
                kept.setGlyphIndexes(kept.glyphIndexes() + run.glyphIndexes());
                kept.setPositions(kept.positions() + run.positions());
                return;
            }
        }
        runs.emplace_back(colour, run);
    }
};

// Where each colour stands in a layout of the characters [from, from + n) of a block: runs, from
// the block's position at, cut to the layout and to its clusters, the rest in the text colour.
// next is the first run not yet used up, and moves on.
std::vector<Stretch> stretches(const QTextLayout& layout, int from, int n,
                               const QList<TextColouring::Run>& colours, int at, qsizetype& next,
                               const QColor& text)
{
    std::vector<Stretch> out;
    const auto add = [&](int a, int b, const QColor& colour) {
        if (a >= b)
            return;
        if (!out.empty() && out.back().to == a && out.back().colour == colour)
            out.back().to = b;
        else
            out.push_back({a, b, colour});
    };
    int done = 0;
    for (; next < colours.size(); ++next) {
        const TextColouring::Run& c = colours.at(next);
        const int start = at + c.start - from;
        if (start >= n)
            break;
        const int a = clusterEnd(layout, std::max(start, done));
        const int b = clusterEnd(layout, std::min(start + c.length, n));
        add(done, a, text);
        add(std::max(a, done), b, c.colour);
        done = std::max(done, b);
        if (start + c.length > n)
            break; // it goes on in the next layout
    }
    add(done, n, text);
    return out;
}

} // namespace

void RowPainter::paintTextLine(QPainter& painter, const RowGeometry::Row& r, qreal x, int top,
                               const QRect& exposed, const RowLook& look) const
{
    const int caret = look.cursor;
    const bool caretHere = caret >= 0;
    const bool preedit = caretHere && !look.preedit.isEmpty();

    // The characters to paint: all of a short row, the exposed part of a long one.
    const qreal preeditWidth = preedit ? m_geometry.width(look.preedit) : 0;
    const qreal left = exposed.left() - x - Slack;
    const qreal right = exposed.right() + 1 - x + Slack;
    const RowGeometry::Span span =
        m_geometry.span(r, left, right + (caretHere && caret < r.end ? preeditWidth : 0));
    const bool preeditInWindow = preedit && caret >= span.from && caret <= span.to;
    const bool selected = look.selectionStart < look.selectionEnd &&
                          look.selectionStart <= span.to && look.selectionEnd > span.from;
    if (preeditInWindow || selected) {
        paintLaidOut(painter, r, span, x, top, exposed, look);
        return;
    }

    // The glyphs as they were shaped to be measured, kept between paints with the runs of them
    // each colour takes: a row painted again is only drawn.
    const qreal shift = preedit && caret < span.from ? preeditWidth : 0;
    QList<TextColouring::Run> colours;
    if (look.colouring)
        colours = look.colouring->colours(r.block, span.from, span.to - span.from);
    qsizetype next = 0;
    bool caretDrawn = false;
    bool dropDrawn = false;
    m_geometry.forEachShape(r, span, [&](const RowGeometry::Shape& s) {
        const QTextLayout& layout = s.layout;
        std::vector<Stretch> wanted =
            stretches(layout, s.from, s.to - s.from, colours, span.from, next, look.text);
        auto painted = std::static_pointer_cast<Painted>(s.kept);
        if (!painted || painted->stretches != wanted) {
            painted = std::make_shared<Painted>();
            painted->stretches = std::move(wanted);
            for (const Stretch& t : painted->stretches) {
                for (const QGlyphRun& run : layout.glyphRuns(t.from, t.to - t.from))
                    painted->add(t.colour, run);
            }
            s.kept = painted;
        }
        const QPointF offset(x + s.x + shift, top);
        for (const auto& [colour, run] : painted->runs) {
            painter.setPen(colour);
            painter.drawGlyphRun(offset, run);
        }
        painter.setPen(look.text);
        if (caretHere && look.caretShown && !caretDrawn && caret >= s.from && caret <= s.to) {
            layout.drawCursor(&painter, offset, caret - s.from, 1);
            caretDrawn = true;
        }
        const int drop = look.dropAt;
        if (!dropDrawn && drop >= std::max(s.from, r.start) && drop <= s.to) {
            layout.drawCursor(&painter, offset, drop - s.from, 1);
            dropDrawn = true;
        }
    });
}

void RowPainter::paintLaidOut(QPainter& painter, const RowGeometry::Row& r,
                              const RowGeometry::Span& span, qreal x, int top, const QRect& exposed,
                              const RowLook& look) const
{
    const int caret = look.cursor;
    const bool caretHere = caret >= 0;
    const bool preedit = caretHere && !look.preedit.isEmpty();
    const qreal preeditWidth = preedit ? m_geometry.width(look.preedit) : 0;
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
        const auto toClusterEnd = [&](int i) {
            if (!clusters)
                clusters.emplace(QTextBoundaryFinder::Grapheme, r.text.mid(a, b - a));
            clusters->setPosition(i);
            return clusters->isAtBoundary() ? i : std::max(i, int(clusters->toNextBoundary()));
        };
        for (const TextColouring::Run& c : look.colouring->colours(r.block, a, b - a)) {
            QTextLayout::FormatRange f;
            f.format.setForeground(c.colour);
            const int end = toClusterEnd(c.start + c.length);
            f.start = toClusterEnd(c.start);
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
