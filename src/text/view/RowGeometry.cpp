// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/view/RowGeometry.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr char16_t LineSeparator = 0x2028;
// Rows up to this length are shaped whole, as Qt's own edits do.
constexpr int WholeRowLimit = 400;
// A long row's pieces are at least this long.
constexpr int PieceStep = 64;
// Every row a tall window shows, with room for the pieces of long rows and for text measured
// on its own: a row painted again, or measured after an edit, is not shaped again.
constexpr size_t ShapedKept = 160;
constexpr size_t PiecesKept = 4;

// How many characters a and b have in common at their beginnings (ends), at most limit:
// memcmp takes the long stretches a one-letter edit leaves alike.
constexpr qsizetype CompareChunk = 512;

qsizetype commonStart(QStringView a, QStringView b, qsizetype limit)
{
    qsizetype i = 0;
    while (i + CompareChunk <= limit &&
           std::memcmp(a.data() + i, b.data() + i, CompareChunk * sizeof(QChar)) == 0)
        i += CompareChunk;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

qsizetype commonEnd(QStringView a, QStringView b, qsizetype limit)
{
    qsizetype i = 0;
    while (i + CompareChunk <= limit &&
           std::memcmp(a.data() + a.size() - i - CompareChunk,
                       b.data() + b.size() - i - CompareChunk, CompareChunk * sizeof(QChar)) == 0)
        i += CompareChunk;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

bool plainLetter(QChar c)
{
    if (c.isSurrogate() || c.direction() != QChar::DirL || c.isMark())
        return false;
    const char16_t u = c.unicode();
    // Hangul jamo and syllables join into clusters.
    return !((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
             (u >= 0xAC00 && u <= 0xD7FF));
}

// Embeddings, overrides and isolates change the direction of text far from them.
bool hasDirectionControls(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
}

} // namespace

struct RowGeometry::Shaped {
    QString text;
    qreal phase = 0;
    QTextLayout layout;
    std::vector<qreal> carets;  // x of each cursor position, NAN inside a cluster; on demand
    std::shared_ptr<void> kept; // what the painter made of the layout
};

namespace
{

// The cursor position nearest to x, where a point halfway goes to the left: QTextLine's own
// xToCursor misplaces points on lines holding many regional indicators.
int nearestPosition(const QTextLayout& layout, std::vector<qreal>& carets, qreal x)
{
    const int n = int(layout.text().size());
    if (carets.empty()) {
        const QTextLine line = layout.lineAt(0);
        carets.resize(size_t(n) + 1);
        for (int i = 0; i <= n; ++i)
            carets[size_t(i)] = layout.isValidCursorPosition(i) ? line.cursorToX(i) : NAN;
    }
    int best = 0;
    qreal bestDistance = INFINITY;
    for (int i = 0; i <= n; ++i) {
        const qreal at = carets[size_t(i)];
        if (std::isnan(at))
            continue;
        const qreal d = std::abs(at - x);
        if (d < bestDistance || (d == bestDistance && at < carets[size_t(best)])) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// A long row cut into pieces. widths[k] was measured with the piece at measuredAt[k] (which
// matters only for tabs); xs[k] is where piece k starts now, xs.back() the row's width.
struct RowGeometry::Pieces {
    int block = -1;
    int start = 0;
    QString text; // the row's text
    bool whole = false;
    std::vector<int> starts;
    std::vector<qreal> widths;
    std::vector<qreal> measuredAt;
    std::vector<char> tabs;
    std::vector<qreal> xs;
    int end(size_t k) const { return k + 1 < starts.size() ? starts[k + 1] : int(text.size()); }
    size_t pieceAt(int i) const
    {
        return size_t(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
    }
};

RowGeometry::RowGeometry(const QTextDocument* document) : m_doc(document) {}

RowGeometry::~RowGeometry() = default;

void RowGeometry::setFont(const QFont& font, qreal tabStop)
{
    m_font = font;
    m_tabStop = tabStop > 0 ? tabStop : 80;
    m_maxAdvance = std::max<qreal>(1, QFontMetricsF(font).maxWidth());
    m_shaped.clear();
    m_pieces.clear();
    m_advances.assign(0x10000, -1.0f);
}

// ---- rows

RowGeometry::Row RowGeometry::row(int number) const
{
    Row r;
    r.block = m_doc->findBlockByLineNumber(number);
    if (!r.block.isValid())
        r.block = m_doc->lastBlock();
    r.text = blockText(r.block);
    int segment = number - r.block.firstLineNumber();
    int start = 0;
    while (segment > 0) {
        const int at = int(r.text.indexOf(QChar(LineSeparator), start));
        if (at < 0)
            break;
        start = at + 1;
        --segment;
    }
    const int end = int(r.text.indexOf(QChar(LineSeparator), start));
    r.start = start;
    r.end = end < 0 ? int(r.text.size()) : end;
    return r;
}

int RowGeometry::rowOf(int position) const
{
    const QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid())
        return std::max(0, rowCount() - 1);
    int number = block.firstLineNumber();
    if (block.lineCount() > 1) {
        const QString text = blockText(block);
        const int upTo = std::min(int(text.size()), position - block.position());
        for (int i = 0; i < upTo; ++i)
            number += text.at(i) == QChar(LineSeparator);
    }
    return number;
}

int RowGeometry::rowCount() const
{
    return std::max(1, m_doc->lineCount());
}

// ---- shaping

QTextOption RowGeometry::option(qreal x, int length) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_tabStop);
    const qreal shift = std::fmod(x, m_tabStop);
    if (shift > 0) {
        // Tab stops count from the row's start, a layout's from its own start.
        const qreal reach = length * std::max(m_maxAdvance, m_tabStop) + 2 * m_tabStop;
        QList<QTextOption::Tab> stops;
        for (qreal at = m_tabStop - shift; at <= reach; at += m_tabStop)
            stops.append(QTextOption::Tab(at, QTextOption::LeftTab));
        option.setTabs(stops);
    }
    return option;
}

RowGeometry::Shaped& RowGeometry::shaped(const QString& text, qreal x) const
{
    const qreal phase = text.contains(u'\t') ? std::fmod(x, m_tabStop) : 0;
    const auto found = std::find_if(m_shaped.begin(), m_shaped.end(), [&](const auto& s) {
        return s->phase == phase && s->text == text;
    });
    if (found != m_shaped.end()) {
        std::rotate(m_shaped.begin(), found, found + 1);
        return *m_shaped.front();
    }
    if (m_shaped.size() >= ShapedKept)
        m_shaped.pop_back();
    auto s = std::make_unique<Shaped>();
    s->text = text;
    s->phase = phase;
    s->layout.setText(text);
    s->layout.setFont(m_font);
    s->layout.setTextOption(option(phase, int(text.size())));
    s->layout.beginLayout();
    QTextLine line = s->layout.createLine();
    line.setLineWidth(16777216.0);
    s->layout.endLayout();
    m_shaped.insert(m_shaped.begin(), std::move(s));
    return *m_shaped.front();
}

qreal RowGeometry::width(const QString& text, int upTo) const
{
    if (text.isEmpty())
        return 0;
    const QTextLine line = shaped(text, 0).layout.lineAt(0);
    return line.cursorToX(upTo < 0 ? int(text.size()) : upTo);
}

// ---- long rows

void RowGeometry::build(Pieces& p, int fromPiece) const
{
    p.xs.resize(p.starts.size() + 1);
    qreal x = fromPiece == 0 ? 0 : p.xs[size_t(fromPiece)];
    for (size_t k = size_t(fromPiece); k < p.starts.size(); ++k) {
        p.xs[k] = x;
        const bool measure =
            std::isnan(p.widths[k]) ||
            (p.tabs[k] && std::fmod(p.measuredAt[k], m_tabStop) != std::fmod(x, m_tabStop));
        if (measure) {
            const QString piece = p.text.mid(p.starts[k], p.end(k) - p.starts[k]);
            p.widths[k] = shaped(piece, x).layout.lineAt(0).horizontalAdvance();
            p.measuredAt[k] = x;
            p.tabs[k] = piece.contains(u'\t');
        }
        x += p.widths[k];
    }
    p.xs.back() = x;
}

std::shared_ptr<RowGeometry::Pieces> RowGeometry::piecesFor(const Row& r) const
{
    const QStringView text = QStringView(r.text).mid(r.start, r.end - r.start);
    const int block = r.block.blockNumber();
    const auto found = std::find_if(m_pieces.begin(), m_pieces.end(), [&](const auto& p) {
        return p->block == block && p->start == r.start;
    });
    std::shared_ptr<Pieces> p;
    if (found != m_pieces.end()) {
        std::rotate(m_pieces.begin(), found, found + 1);
        p = m_pieces.front();
        if (p->text == text)
            return p;
    } else {
        // A line broken or joined, or moved by lines above it, is mostly a row cut before:
        // its pieces start from a copy of the one it shares most text with.
        std::shared_ptr<Pieces> like;
        qsizetype shared = PieceStep;
        for (const auto& q : m_pieces) {
            const qsizetype shorter = std::min(q->text.size(), text.size());
            const qsizetype same = commonStart(q->text, text, shorter);
            const qsizetype both = same + commonEnd(q->text, text, shorter - same);
            if (both > shared) {
                shared = both;
                like = q;
            }
        }
        if (m_pieces.size() >= PiecesKept)
            m_pieces.pop_back();
        p = like ? std::make_shared<Pieces>(*like) : std::make_shared<Pieces>();
        p->block = block;
        p->start = r.start;
        m_pieces.insert(m_pieces.begin(), p);
        if (p->text == text)
            return p;
    }
    // What changed: the text between a common beginning and a common end.
    const QString& old = p->text;
    const int n0 = int(old.size());
    const int n1 = int(text.size());
    const int shorter = std::min(n0, n1);
    int same = int(commonStart(old, text, shorter));
    int tail = int(commonEnd(old, text, shorter - same));
    const bool whole = hasDirectionControls(text);
    if (whole || p->whole || p->starts.empty()) {
        same = 0;
        tail = 0;
        p->starts.assign(1, 0);
        p->widths.assign(1, NAN);
        p->measuredAt.assign(1, 0);
        p->tabs.assign(1, 0);
    }
    p->whole = whole;
    // Cuts stay where both characters beside them are unchanged.
    const size_t kept = std::max<size_t>(
        1, size_t(std::lower_bound(p->starts.begin(), p->starts.end(), same) - p->starts.begin()));
    const size_t suffix = size_t(
        std::lower_bound(p->starts.begin(), p->starts.end(), n0 - tail + 1) - p->starts.begin());
    const int delta = n1 - n0;
    std::vector<int> starts(p->starts.begin(), p->starts.begin() + long(kept));
    std::vector<qreal> widths(p->widths.begin(), p->widths.begin() + long(kept));
    std::vector<qreal> measuredAt(p->measuredAt.begin(), p->measuredAt.begin() + long(kept));
    std::vector<char> tabs(p->tabs.begin(), p->tabs.begin() + long(kept));
    widths.resize(kept);
    measuredAt.resize(kept);
    tabs.resize(kept);
    widths.back() = NAN;
    const int stop = suffix < p->starts.size() ? p->starts[suffix] + delta : n1;
    if (!whole) {
        for (int i = starts.back() + PieceStep; i < stop; ++i) {
            if (plainLetter(text.at(i - 1)) && plainLetter(text.at(i))) {
                starts.push_back(i);
                widths.push_back(NAN);
                measuredAt.push_back(0);
                tabs.push_back(0);
                i += PieceStep - 1;
            }
        }
    }
    for (size_t k = suffix; k < p->starts.size(); ++k) {
        starts.push_back(p->starts[k] + delta);
        widths.push_back(p->widths[k]);
        measuredAt.push_back(p->measuredAt[k]);
        tabs.push_back(p->tabs[k]);
    }
    p->text = text.toString();
    p->starts = std::move(starts);
    p->widths = std::move(widths);
    p->measuredAt = std::move(measuredAt);
    p->tabs = std::move(tabs);
    build(*p, int(kept) - 1);
    return p;
}

// ---- x and index

qreal RowGeometry::x(const Row& r, int inBlock) const
{
    const int i = std::clamp(inBlock, r.start, r.end) - r.start;
    if (r.end - r.start <= WholeRowLimit)
        return shaped(r.text.mid(r.start, r.end - r.start), 0).layout.lineAt(0).cursorToX(i);
    const auto p = piecesFor(r);
    const size_t k = p->pieceAt(i);
    const QString piece = p->text.mid(p->starts[k], p->end(k) - p->starts[k]);
    return p->xs[k] + shaped(piece, p->xs[k]).layout.lineAt(0).cursorToX(i - p->starts[k]);
}

namespace
{

// Where the glyphs of the cluster at i stand in a layout. The caret's x at either end of the
// cluster would not do: at the edge of a right-to-left run it stands beside the other run.
std::pair<qreal, qreal> clusterExtent(const QTextLayout& layout, int i)
{
    const int n = int(layout.text().size());
    if (i >= n) {
        const qreal x = layout.lineAt(0).cursorToX(n);
        return {x, x};
    }
    const int start = layout.isValidCursorPosition(i) ? i : layout.previousCursorPosition(i);
    const int end = layout.nextCursorPosition(start);
    qreal left = INFINITY;
    qreal right = -INFINITY;
    for (const QGlyphRun& run : layout.glyphRuns(start, end - start)) {
        const QList<QPointF> at = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype g = 0; g < at.size() && g < advances.size(); ++g) {
            left = std::min(left, at[g].x());
            right = std::max(right, at[g].x() + advances[g].x());
        }
    }
    if (left > right) { // nothing drawn: a control character
        const QTextLine line = layout.lineAt(0);
        const qreal a = line.cursorToX(start);
        const qreal b = line.cursorToX(end);
        return {std::min(a, b), std::max(a, b)};
    }
    return {left, right};
}

} // namespace

std::pair<qreal, qreal> RowGeometry::extent(const Row& r, int inBlock) const
{
    const int i = std::clamp(inBlock, r.start, r.end) - r.start;
    if (r.end - r.start <= WholeRowLimit)
        return clusterExtent(shaped(r.text.mid(r.start, r.end - r.start), 0).layout, i);
    // Pieces are cut between two plain letters: a cluster stands inside one.
    const auto p = piecesFor(r);
    const size_t k = p->pieceAt(std::min(i, int(p->text.size()) - 1));
    const QString piece = p->text.mid(p->starts[k], p->end(k) - p->starts[k]);
    const auto [left, right] = clusterExtent(shaped(piece, p->xs[k]).layout, i - p->starts[k]);
    return {p->xs[k] + left, p->xs[k] + right};
}

int RowGeometry::index(const Row& r, qreal x) const
{
    if (r.end - r.start <= WholeRowLimit) {
        Shaped& s = shaped(r.text.mid(r.start, r.end - r.start), 0);
        return r.start + nearestPosition(s.layout, s.carets, x);
    }
    const auto p = piecesFor(r);
    // The last piece that starts at or before x.
    const auto after = std::upper_bound(p->xs.begin(), p->xs.end() - 1, x);
    const size_t k = after == p->xs.begin() ? 0 : size_t(after - p->xs.begin()) - 1;
    const QString piece = p->text.mid(p->starts[k], p->end(k) - p->starts[k]);
    Shaped& s = shaped(piece, p->xs[k]);
    return r.start + p->starts[k] + nearestPosition(s.layout, s.carets, x - p->xs[k]);
}

RowGeometry::Span RowGeometry::span(const Row& r, qreal left, qreal right) const
{
    if (r.end - r.start <= WholeRowLimit)
        return {r.start, r.end, 0};
    const auto p = piecesFor(r);
    const auto pieceAtX = [&](qreal x) {
        const auto after = std::upper_bound(p->xs.begin(), p->xs.end() - 1, x);
        return after == p->xs.begin() ? size_t(0) : size_t(after - p->xs.begin()) - 1;
    };
    const size_t a = pieceAtX(left);
    const size_t b = pieceAtX(right);
    return {r.start + p->starts[a], r.start + p->end(b), p->xs[a]};
}

void RowGeometry::forEachShape(const Row& r, const Span& span,
                               const std::function<void(const Shape&)>& fn) const
{
    if (r.end - r.start <= WholeRowLimit) {
        Shaped& s = shaped(r.text.mid(r.start, r.end - r.start), 0);
        fn({s.layout, r.start, r.end, 0, s.kept});
        return;
    }
    const auto p = piecesFor(r);
    for (size_t k = p->pieceAt(span.from - r.start); k < p->starts.size(); ++k) {
        const int from = r.start + p->starts[k];
        if (from >= span.to)
            break;
        Shaped& s = shaped(p->text.mid(p->starts[k], p->end(k) - p->starts[k]), p->xs[k]);
        fn({s.layout, from, r.start + p->end(k), p->xs[k], s.kept});
    }
}

int RowGeometry::blockWidth(const QTextBlock& block) const
{
    Row r;
    r.block = block;
    r.text = blockText(block);
    qreal widest = 0;
    for (;;) {
        const int end = int(r.text.indexOf(QChar(LineSeparator), r.start));
        r.end = end < 0 ? int(r.text.size()) : end;
        const bool whole = r.end - r.start <= WholeRowLimit;
        const QString text = whole ? r.text.mid(r.start, r.end - r.start) : QString();
        widest = std::max(widest, whole ? shaped(text, 0).layout.lineAt(0).horizontalAdvance()
                                        : piecesFor(r)->xs.back());
        if (end < 0)
            break;
        r.start = end + 1;
    }
    return int(std::ceil(widest));
}

int RowGeometry::blockWidthBound(const QTextBlock& block) const
{
    return textWidthBound(blockText(block));
}

int RowGeometry::textWidthBound(QStringView text) const
{
    const QFontMetricsF metrics(m_font);
    float* const advances = m_advances.data();
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    qreal x = 0;
    qreal widest = 0;
    while (in != end) {
        const char16_t u = *in++;
        if (u == u'\t') {
            x = (std::floor(x / m_tabStop) + 1) * m_tabStop;
        } else if (u == LineSeparator) {
            widest = std::max(widest, x);
            x = 0;
        } else if (QChar::isSurrogate(u)) {
            x += m_maxAdvance; // a pair counts once, at the widest
            in += in != end && QChar::isLowSurrogate(*in);
        } else {
            float a = advances[u];
            if (a < 0)
                a = advances[u] = float(metrics.horizontalAdvance(QChar(u)));
            x += a;
        }
    }
    return int(std::ceil(std::max(widest, x)));
}

QString RowGeometry::blockText(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (number != m_textBlock || m_textRevision != m_doc->revision() ||
        m_text.size() != block.length() - 1) {
        m_text = block.text();
        m_textBlock = number;
        m_textRevision = m_doc->revision();
    }
    return m_text;
}

int RowGeometry::surroundingStart(const QTextCursor& cursor)
{
    const int from = std::max(0, cursor.positionInBlock() - SurroundingChars);
    const QTextDocument* doc = cursor.document();
    const bool inPair =
        from > 0 && doc->characterAt(cursor.block().position() + from).isLowSurrogate();
    return inPair ? from - 1 : from;
}
