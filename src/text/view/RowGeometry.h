// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextCursor;
class QTextDocument;

// Where the text of a document view stands: its rows (a block, or the part of it between soft
// line breaks U+2028), x positions and widths from shaped text, without a widget. The view
// paints and hit-tests with it, so what is drawn and where a click lands cannot disagree.
//
// A short row is shaped whole. A long row is shaped in pieces cut where shaping and the
// direction of the text cannot reach across (between two plain left-to-right letters), so a
// piece shaped alone stands exactly where it stands in the whole row; the x of every piece is
// kept and an edit reshapes only the pieces it touches.
class RowGeometry
{
public:
    explicit RowGeometry(const QTextDocument* document);
    ~RowGeometry();

    void setFont(const QFont& font, qreal tabStop);
    const QFont& font() const { return m_font; }
    qreal tabStop() const { return m_tabStop; }

    struct Row {
        QTextBlock block;
        QString text; // the block's text
        int start = 0;
        int end = 0; // before the soft break or at the block's end
        int position(int inBlock) const { return block.position() + inBlock; }
    };
    Row row(int number) const;
    int rowOf(int position) const;
    int rowCount() const;

    // x of the position inBlock from the row's start, as QTextLayout places the caret.
    qreal x(const Row& r, int inBlock) const;
    // Left and right x of the glyphs of the grapheme cluster at inBlock, as they are drawn; at
    // the row's end, the caret's x twice.
    std::pair<qreal, qreal> extent(const Row& r, int inBlock) const;
    // The cursor position (in the block) nearest to x, never inside a grapheme cluster.
    int index(const Row& r, qreal x) const;
    // The characters to lay out to show [left, right) of a row: a run of whole pieces.
    struct Span {
        int from = 0;
        int to = 0;
        qreal x = 0;
    };
    Span span(const Row& r, qreal left, qreal right) const;
    // The layouts the row's characters [span.from, span.to) are shaped in, in order: each
    // without formats, the characters [from, to) of the block, x from the row's start. They
    // are the ones measured, kept between calls; fn may not keep a layout past its call, but
    // may keep what it made of it in kept, which lives as long as the layout.
    struct Shape {
        const QTextLayout& layout;
        int from;
        int to;
        qreal x;
        std::shared_ptr<void>& kept;
    };
    void forEachShape(const Row& r, const Span& span,
                      const std::function<void(const Shape&)>& fn) const;
    // Text options for text that starts x from its row's start: tabs stop where the whole
    // row has them.
    QTextOption option(qreal x, int length) const;
    // Shaped width of text on its own, up to position `upTo` (the whole text when -1).
    qreal width(const QString& text, int upTo = -1) const;
    // The widest row of a block, in whole pixels.
    int blockWidth(const QTextBlock& block) const;
    // At least the widest row of a block, from single characters' advances: for changes of
    // many blocks at once (a page opened), where shaping each would take long.
    int blockWidthBound(const QTextBlock& block) const;
    // The same for a block's text already at hand.
    int textWidthBound(QStringView text) const;

    // Where in the caret's block the text shown to the input method starts: SurroundingChars
    // before the caret, never inside a surrogate pair. Queries and events share it.
    static constexpr int SurroundingChars = 512;
    static int surroundingStart(const QTextCursor& cursor);

    // A block's text, kept for the last block asked for until forgetText(): the document
    // builds it anew on every call, and a key needs it several times.
    QString blockText(const QTextBlock& block) const;
    // To be called as soon as the document's text changes.
    void forgetText() const { m_textBlock = -1; }

private:
    struct Pieces;
    struct Shaped;
    Shaped& shaped(const QString& text, qreal x) const;
    std::shared_ptr<Pieces> piecesFor(const Row& r) const;
    void build(Pieces& p, int fromPiece) const;

    const QTextDocument* m_doc;
    QFont m_font;
    qreal m_tabStop = 80;
    qreal m_maxAdvance = 1;
    mutable std::vector<float> m_advances;                 // per BMP character, < 0 until measured
    mutable std::vector<std::unique_ptr<Shaped>> m_shaped; // most recent first
    mutable std::vector<std::shared_ptr<Pieces>> m_pieces; // most recent first
    mutable int m_textBlock = -1;
    mutable int m_textRevision = -1;
    mutable QString m_text;
};
