// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/DocumentTextEdit.h"

#include "gui/view/DocumentTextAccessible.h"
#include "text/pages/PageModel.h"
#include "text/view/RowGeometry.h"
#include "text/view/RowPainter.h"
#include "text/view/TextColouring.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace
{

constexpr char16_t LineSeparator = 0x2028;
constexpr char16_t ParagraphSeparator = 0x2029;
constexpr int AutoScrollInterval = 100; // ms, the first step, as in Qt's edits
constexpr int ShapedBlocks = 8;

// The document's layout: rows of one line height, measured by the view. It never lays out a
// block's QTextLayout, so cursors and edits do not shape the text.
class RowLayout : public QAbstractTextDocumentLayout
{
public:
    RowLayout(QTextDocument* doc, DocumentTextEdit* view)
        : QAbstractTextDocumentLayout(doc), m_view(view)
    {
    }

    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override
    {
        return {m_view->widestRowWidth(), qreal(document()->lineCount() * m_view->lineHeight())};
    }
    QRectF frameBoundingRect(QTextFrame*) const override { return {QPointF(), documentSize()}; }
    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (!block.isValid())
            return {};
        const int h = m_view->lineHeight();
        return QRectF(0, qreal(block.firstLineNumber()) * h, m_view->blockWidth(block),
                      qreal(std::max(1, block.lineCount()) * h));
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        m_view->documentChanged(from, charsRemoved, charsAdded);
    }

private:
    DocumentTextEdit* m_view;
};

// Whether a key event types its text, by the rules of Qt's own text edits.
bool typedText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format) // joiners and direction marks
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl and Ctrl+Shift are commands; AltGr (Ctrl+Alt) types.
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t' ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

QString withPlainLineEnds(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() == ParagraphSeparator || c.unicode() == LineSeparator)
            c = u'\n';
    }
    return text;
}

} // namespace

DocumentTextEdit::DocumentTextEdit(QWidget* parent, pages::PageModel* page)
    : QAbstractScrollArea(parent), m_page(page ? page : new pages::PageModel)
{
    m_page->setParent(this);
    setObjectName(QStringLiteral("txtText"));
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_doc = m_page->document();
    m_geometry = std::make_unique<RowGeometry>(m_doc);
    m_painter = std::make_unique<RowPainter>(*m_geometry);
    // Before anyone else hears of a change, the kept text of a block is stale.
    connect(m_doc, &QTextDocument::contentsChange, this, [this] { m_geometry->forgetText(); });
    m_margin = qRound(m_doc->documentMargin());
    updateFont();
    m_doc->setDocumentLayout(new RowLayout(m_doc, this));
    m_cursor = QTextCursor(m_doc);
    documentChanged(0, 0, m_doc->characterCount());
    DocumentTextAccessible::install();
}

DocumentTextEdit::~DocumentTextEdit()
{
    // The layout calls back into this view: the page and its document go first.
    delete m_page;
    m_page = nullptr;
    m_doc = nullptr;
}

void DocumentTextEdit::setTextCursor(const QTextCursor& cursor)
{
    if (cursor.document() != m_doc)
        return;
    const QTextCursor old = m_cursor;
    m_cursor = cursor;
    cursorChanged(old);
}

void DocumentTextEdit::setPlainText(const QString& text)
{
    m_preedit.clear();
    m_preeditFormats.clear();
    m_doc->setPlainText(text);
    m_cursor = QTextCursor(m_doc);
    m_desiredX = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    restartBlink();
}

QString DocumentTextEdit::toPlainText() const
{
    return m_doc->toPlainText();
}

void DocumentTextEdit::undo()
{
    const QTextCursor old = m_cursor;
    m_doc->undo(&m_cursor);
    cursorChanged(old);
}

void DocumentTextEdit::redo()
{
    const QTextCursor old = m_cursor;
    m_doc->redo(&m_cursor);
    cursorChanged(old);
}

void DocumentTextEdit::copy()
{
    if (m_cursor.hasSelection())
        QGuiApplication::clipboard()->setText(withPlainLineEnds(m_cursor.selectedText()));
}

void DocumentTextEdit::cut()
{
    if (!m_cursor.hasSelection())
        return;
    copy();
    const QTextCursor old = m_cursor;
    m_cursor.removeSelectedText();
    cursorChanged(old);
}

void DocumentTextEdit::paste()
{
    insertFromClipboard(false, m_cursor);
}

// old: the cursor before the command, which a middle click has already moved.
void DocumentTextEdit::insertFromClipboard(bool selection, const QTextCursor& old)
{
    QString text = QGuiApplication::clipboard()->text(selection ? QClipboard::Selection
                                                                : QClipboard::Clipboard);
    if (!text.isEmpty()) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_page->insertText(m_cursor, text);
    } else if (m_cursor == old) {
        return;
    }
    cursorChanged(old);
}

void DocumentTextEdit::selectAll()
{
    const QTextCursor old = m_cursor;
    m_cursor.select(QTextCursor::Document);
    cursorChanged(old);
    selectionToPrimary();
}

void DocumentTextEdit::selectionToPrimary()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(withPlainLineEnds(m_cursor.selectedText()), QClipboard::Selection);
}

// ---- rows and x positions

RowGeometry::Row DocumentTextEdit::rowAt(int row) const
{
    return m_geometry->row(row);
}

int DocumentTextEdit::rowOfPosition(int position) const
{
    return m_geometry->rowOf(position);
}

int DocumentTextEdit::rowCount() const
{
    return m_geometry->rowCount();
}

int DocumentTextEdit::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int DocumentTextEdit::rowTop(int row) const
{
    const int first = firstVisibleRow();
    return (row - first) * m_lineHeight + (first == 0 ? m_margin : 0);
}

int DocumentTextEdit::visibleRows() const
{
    return std::max(1, (viewport()->height() - m_margin) / m_lineHeight);
}

qreal DocumentTextEdit::cursorX(int position) const
{
    const Row r = rowAt(rowOfPosition(position));
    qreal x = m_geometry->x(r, position - r.block.position());
    if (!m_preedit.isEmpty() && position == m_cursor.position())
        x += m_geometry->width(m_preedit, m_preeditCursor);
    return x;
}

QRect DocumentTextEdit::positionRect(int position) const
{
    const Row r = rowAt(rowOfPosition(position));
    const auto [x, right] = m_geometry->extent(r, position - r.block.position());
    const int left = qFloor(x) + m_margin - horizontalScrollBar()->value();
    const int width = std::max(1, qCeil(right - x));
    return QRect(left, rowTop(rowOfPosition(position)), width, m_lineHeight);
}

QRect DocumentTextEdit::cursorRect() const
{
    const int x = qFloor(cursorX(m_cursor.position())) + m_margin - horizontalScrollBar()->value();
    return QRect(x, rowTop(rowOfPosition(m_cursor.position())), 1, m_lineHeight);
}

int DocumentTextEdit::positionAt(const QPoint& p) const
{
    const int first = firstVisibleRow();
    const int y = p.y() - (first == 0 ? m_margin : 0);
    const int row = std::clamp(first + (y < 0 ? -1 : y / m_lineHeight), 0, rowCount() - 1);
    const Row r = rowAt(row);
    const qreal x = p.x() + horizontalScrollBar()->value() - m_margin;
    return r.block.position() + m_geometry->index(r, x);
}

bool DocumentTextEdit::onText(const QPoint& p) const
{
    const int first = firstVisibleRow();
    const int y = p.y() - (first == 0 ? m_margin : 0);
    const int row = first + y / m_lineHeight;
    if (y < 0 || row >= rowCount())
        return false;
    const Row r = rowAt(row);
    const qreal x = p.x() + horizontalScrollBar()->value() - m_margin;
    return x >= 0 && x <= std::max(m_geometry->x(r, r.start), m_geometry->x(r, r.end));
}

qreal DocumentTextEdit::blockWidth(const QTextBlock& block) const
{
    // A block's widest row in whole pixels, kept in its user state when it last changed.
    return std::max(0, block.userState());
}

// ---- changes

void DocumentTextEdit::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (!m_doc)
        return;
    m_geometry->forgetText();
    QTextBlock block = m_doc->findBlock(from);
    if (!block.isValid())
        block = m_doc->lastBlock();
    const int firstRow = block.firstLineNumber();
    QTextBlock last = m_doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = m_doc->lastBlock();
    bool rescan = charsRemoved > 0;
    bool linesChanged = false;
    int blocks = 0;
    // Many blocks (a page opened, a table written) take their texts from one copy of the
    // changed text: asking each block for its own looks it up in the document's tree.
    const bool many = last.blockNumber() - block.blockNumber() > ShapedBlocks;
    const int changedStart = block.position();
    const QString changed =
        many ? documentText(changedStart, last.position() + last.length() - 1) : QString();
    qsizetype blockStart = 0;
    for (;; block = block.next()) {
        ++blocks;
        const QString own = many ? QString() : m_geometry->blockText(block);
        const QStringView text =
            many ? QStringView(changed).sliced(blockStart, block.length() - 1) : QStringView(own);
        blockStart += block.length();
        int lines = 1;
        for (qsizetype at = text.indexOf(QChar(LineSeparator)); at >= 0;
             at = text.indexOf(QChar(LineSeparator), at + 1))
            ++lines;
        if (block.lineCount() != lines) {
            block.setLineCount(lines);
            linesChanged = true;
        }
        // Many blocks at once (a page opened, a whole text assigned) are measured roughly.
        const int width = blocks > ShapedBlocks ? m_geometry->textWidthBound(text)
                                                : m_geometry->blockWidth(block);
        const qreal old = blockWidth(block);
        if (old >= m_maxWidth && width < old)
            rescan = true;
        m_maxWidth = std::max(m_maxWidth, qreal(width));
        block.setUserState(width);
        if (block == last || !block.next().isValid())
            break;
    }
    const int lastRow = last.firstLineNumber() + std::max(1, last.lineCount()) - 1;
    if (rescan) {
        m_maxWidth = 0;
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
            m_maxWidth = std::max(m_maxWidth, blockWidth(b));
    }
    updateScrollBars();
    // The document counts its rows after the change already: the count before is ours.
    if (linesChanged || rowCount() != m_rows)
        updateRows(firstRow, std::numeric_limits<int>::max() / 2);
    else
        updateRows(firstRow, lastRow);
    m_rows = rowCount();
    tellAccessibility(from, charsRemoved, charsAdded, changed, changedStart);
    announceCursor();
}

QString DocumentTextEdit::accessibleText(int from, int to) const
{
    return withPlainLineEnds(documentText(from, to));
}

QString DocumentTextEdit::documentText(int from, int to) const
{
    const int n = m_doc->characterCount() - 1;
    to = to < 0 ? n : std::min(to, n);
    from = std::max(0, from);
    if (to <= from)
        return {};
    // Much of the text: one copy of the whole, which costs less than walking many blocks and
    // looking each up in the document's tree.
    if (qint64(to - from) * 8 >= n) {
        QString whole = m_doc->toRawText();
        whole.truncate(to);
        whole.remove(0, from);
        return whole;
    }
    QString text;
    text.reserve(to - from);
    // Straight from the document's fragments: a cursor placed outside an edit would have Qt
    // analyse the whole line for its x, on every change.
    for (QTextBlock b = m_doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int start = std::max(from, f.position());
            const int end = std::min(to, f.position() + f.length());
            if (start < end)
                text += QStringView(f.text()).mid(start - f.position(), end - start);
        }
        const int lineBreak = b.position() + b.length() - 1;
        if (lineBreak >= from && lineBreak < to)
            text += QChar(ParagraphSeparator);
    }
    return text;
}

// From the copy the screen reader hears, which follows every change.
int DocumentTextEdit::readerOffset(int position) const
{
    const QStringView text =
        QStringView(m_accessibleCopy).first(std::clamp(position, 0, int(m_accessibleCopy.size())));
    return position -
           int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); }));
}

int DocumentTextEdit::documentPosition(int offset) const
{
    if (offset < 0)
        return offset;
    const QString& text = m_accessibleCopy;
    int position = 0;
    int k = 0;
    for (; k < offset && position < text.size(); ++k)
        position += text[position].isHighSurrogate() && position + 1 < text.size() &&
                            text[position + 1].isLowSurrogate()
                        ? 2
                        : 1;
    // Past the end as far as asked: callers clamp.
    return position + (offset - k);
}

void DocumentTextEdit::tellAccessibility(int from, int charsRemoved, int charsAdded,
                                         const QString& known, int knownStart)
{
    // The document keeps no removed text: the view keeps a copy from the start, so a screen
    // reader that starts later hears the first change too, a deletion included.
    const int n = m_doc->characterCount() - 1;
    from = std::clamp(from, 0, n);
    const int to = std::clamp(from + charsAdded, from, n);
    QString inserted = from >= knownStart && to - knownStart <= known.size()
                           ? withPlainLineEnds(known.sliced(from - knownStart, to - from))
                           : accessibleText(from, to);
    QString removed;
    if (from <= int(m_accessibleCopy.size())) {
        const int length = std::clamp(charsRemoved, 0, int(m_accessibleCopy.size()) - from);
        removed = m_accessibleCopy.mid(from, length);
        m_accessibleCopy.replace(from, length, inserted);
    }
    if (m_accessibleCopy.size() != n)
        m_accessibleCopy = accessibleText();
    if (!QAccessible::isActive())
        return;
    // Only what really changed: edits report whole blocks.
    qsizetype same = 0;
    while (same < removed.size() && same < inserted.size() && removed[same] == inserted[same])
        ++same;
    if (same > 0 && removed[same - 1].isHighSurrogate()) // never half a character
        --same;
    removed.remove(0, same);
    inserted.remove(0, same);
    qsizetype tail = 0;
    while (tail < removed.size() && tail < inserted.size() &&
           removed[removed.size() - 1 - tail] == inserted[inserted.size() - 1 - tail])
        ++tail;
    if (tail > 0 && removed[removed.size() - tail].isLowSurrogate())
        --tail;
    removed.chop(tail);
    inserted.chop(tail);
    const int at = readerOffset(from + int(same));
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void DocumentTextEdit::updateRows(int firstRow, int lastRow)
{
    const int first = firstVisibleRow();
    const int top = std::max(0, firstRow - first);
    if (lastRow < first || top * m_lineHeight > viewport()->height())
        return;
    const int y0 = firstRow <= first ? 0 : rowTop(firstRow);
    const qint64 y1 = qint64(rowTop(std::min(lastRow, first + visibleRows() + 1))) + m_lineHeight;
    viewport()->update(QRect(0, y0, viewport()->width(), int(std::min<qint64>(y1, 1 << 20)) - y0));
}

void DocumentTextEdit::updateScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    const int rows = visibleRows();
    v->setRange(0, std::max(0, rowCount() - rows));
    v->setPageStep(rows);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const int view = viewport()->width();
    const int needed = horizontalNeed();
    // The range grows in steps of half a view and shrinks only when a whole view is left
    // over: a key that changed it would repaint both bars and the frame, and with the caret
    // at the end of the longest row scroll the view by one character.
    const int step = std::max(1, view / 2);
    int range = h->maximum();
    if (needed == 0)
        range = 0;
    else if (needed > range || range - needed > view)
        range = needed + step;
    h->setRange(0, range);
    h->setPageStep(view);
    h->setSingleStep(20);
}

int DocumentTextEdit::horizontalNeed() const
{
    // Room for the input method's composition, which may run past the longest line.
    const qreal preedit = m_geometry->width(m_preedit);
    const int width = qCeil(m_maxWidth + preedit) + 2 * m_margin + 1;
    return std::max(0, width - viewport()->width());
}

void DocumentTextEdit::cursorChanged(const QTextCursor& old, bool keepDesiredX)
{
    if (!keepDesiredX)
        m_desiredX = -1;
    const auto rows = [this](const QTextCursor& c) {
        return std::pair(rowOfPosition(c.selectionStart()), rowOfPosition(c.selectionEnd()));
    };
    if (!old.isNull() && old.document() == m_doc) {
        const auto [a, b] = rows(old);
        updateRows(a, b);
    }
    const auto [a, b] = rows(m_cursor);
    updateRows(a, b);
    // The mouse decides what is in view while it selects; the auto-scroll moves it.
    if (!m_selecting)
        ensureCursorVisible();
    restartBlink();
    updateMicroFocus();
    announceCursor();
}

void DocumentTextEdit::announceCursor()
{
    // What changed and only that: the caret when it moved, the selection when it or its
    // presence changed. Edits made by commands move the cursor too, so every change comes here.
    const int caret = m_cursor.position();
    const std::pair<int, int> selection =
        m_cursor.hasSelection() ? std::pair(m_cursor.selectionStart(), m_cursor.selectionEnd())
                                : std::pair(-1, -1);
    const bool moved = caret != m_heardCaret;
    const bool selected = selection != m_heardSelection;
    m_heardCaret = caret;
    m_heardSelection = selection;
    if (!QAccessible::isActive())
        return;
    if (moved) {
        QAccessibleTextCursorEvent event(this, readerOffset(caret));
        QAccessible::updateAccessibility(&event);
    }
    if (selected) {
        QAccessibleTextSelectionEvent event(this, readerOffset(m_cursor.selectionStart()),
                                            readerOffset(m_cursor.selectionEnd()));
        QAccessible::updateAccessibility(&event);
    }
}

void DocumentTextEdit::ensureCursorVisible()
{
    const int row = rowOfPosition(m_cursor.position());
    QScrollBar* v = verticalScrollBar();
    if (row < v->value())
        v->setValue(row);
    else if (row >= v->value() + visibleRows())
        v->setValue(row - visibleRows() + 1);
    QScrollBar* h = horizontalScrollBar();
    const int x = qFloor(cursorX(m_cursor.position())) + m_margin;
    const int width = viewport()->width();
    // The caret goes to the middle of the view; a move shows no more than the text beyond
    // it, typing may use the room the range keeps beyond the longest row, so that the keys
    // after it do not scroll again.
    const bool edited = m_doc->revision() != m_scrolledRevision;
    m_scrolledRevision = m_doc->revision();
    if (x < h->value() || x + 1 > h->value() + width)
        h->setValue(std::min(x - width / 2, edited ? h->maximum() : horizontalNeed()));
}

void DocumentTextEdit::restartBlink()
{
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
}

// ---- painting

void DocumentTextEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const int first = firstVisibleRow();
    const int top = first == 0 ? m_margin : 0;
    const int from = first + std::max(0, (exposed.top() - top) / m_lineHeight);
    const int to = std::min(rowCount() - 1, first + (exposed.bottom() - top) / m_lineHeight);
    for (int row = from; row <= to; ++row)
        paintRow(painter, row, exposed);
}

void DocumentTextEdit::paintRow(QPainter& painter, int row, const QRect& exposed)
{
    const Row r = rowAt(row);
    const int blockPos = r.block.position();
    const int caret = m_cursor.position() - blockPos;
    RowLook look;
    if (caret >= r.start && caret <= r.end && m_cursor.block() == r.block) {
        look.cursor = caret;
        look.caretShown = m_caretOn && hasFocus();
        look.preedit = m_preedit;
        look.preeditFormats = m_preeditFormats;
        look.preeditCursor = m_preeditCursor;
        look.preeditHidesCaret = m_preeditHidesCaret;
    }
    if (m_cursor.hasSelection()) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        look.selectionStart = m_cursor.selectionStart() - blockPos;
        look.selectionEnd = m_cursor.selectionEnd() - blockPos;
        look.highlight = palette().brush(group, QPalette::Highlight);
        look.highlightedText = palette().brush(group, QPalette::HighlightedText);
    }
    if (m_dropAt >= 0)
        look.dropAt = m_dropAt - blockPos;
    look.text = palette().color(QPalette::Text);
    look.colouring = m_colouring;
    m_painter->paintTextLine(painter, r, m_margin - horizontalScrollBar()->value(), rowTop(row),
                             exposed, look);
}

void DocumentTextEdit::setColouring(TextColouring* colouring)
{
    m_colouring = colouring;
    viewport()->update();
}

void DocumentTextEdit::coloursChanged(int from, int to)
{
    // Rows take their colours at each paint: repainting those rows is all there is to do.
    if (from < to)
        updateRows(rowOfPosition(from), rowOfPosition(to - 1));
}

void DocumentTextEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DocumentTextEdit::scrollContentsBy(int, int)
{
    viewport()->update();
    updateMicroFocus();
}

void DocumentTextEdit::updateFont()
{
    const QFontMetricsF fm(font());
    qreal height = fm.ascent() + fm.descent() + std::max<qreal>(0, fm.leading());
    m_lineHeight = std::max(1, qCeil(height) + (fm.leading() < 0 ? qCeil(fm.leading()) : 0));
    m_geometry->setFont(font(), m_tabStop);
    m_doc->setDefaultFont(font());
    m_maxWidth = 0;
    if (!m_cursor.isNull()) // set up: the layout is in place
        documentChanged(0, 0, m_doc->characterCount());
    viewport()->update();
}

void DocumentTextEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateFont();
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// ---- keys

bool DocumentTextEdit::focusNextPrevChild(bool)
{
    return false; // Tab is typed into the text
}

void DocumentTextEdit::moveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode)
{
    const QTextCursor old = m_cursor;
    m_cursor.movePosition(op, mode);
    cursorChanged(old);
}

void DocumentTextEdit::moveInRow(bool toEnd, QTextCursor::MoveMode mode)
{
    const QTextCursor old = m_cursor;
    const Row r = rowAt(rowOfPosition(m_cursor.position()));
    m_cursor.setPosition(r.block.position() + (toEnd ? r.end : r.start), mode);
    cursorChanged(old);
}

void DocumentTextEdit::moveVertically(int rows, QTextCursor::MoveMode mode)
{
    const QTextCursor old = m_cursor;
    const int row = rowOfPosition(m_cursor.position());
    if (m_desiredX < 0)
        m_desiredX = cursorX(m_cursor.position());
    const int target = std::clamp(row + rows, 0, rowCount() - 1);
    if (std::abs(rows) > 1)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
    // As Qt's edits: Shift+Up on the first row and Shift+Down on the last select to the
    // text's start and end; a page up or down stops at the first or last row, in its column.
    if (target == row && std::abs(rows) == 1 && mode == QTextCursor::KeepAnchor)
        m_cursor.movePosition(rows < 0 ? QTextCursor::Start : QTextCursor::End, mode);
    else if (target != row) {
        const Row r = rowAt(target);
        m_cursor.setPosition(r.block.position() + m_geometry->index(r, m_desiredX), mode);
    }
    cursorChanged(old, true);
}

bool DocumentTextEdit::handleMoveKey(QKeyEvent* e)
{
    using K = QKeySequence;
    const auto M = QTextCursor::MoveAnchor;
    const auto S = QTextCursor::KeepAnchor;
    struct Op {
        K::StandardKey key;
        QTextCursor::MoveOperation op;
        QTextCursor::MoveMode mode;
    };
    static const Op ops[] = {
        {K::MoveToNextChar, QTextCursor::Right, M},
        {K::MoveToPreviousChar, QTextCursor::Left, M},
        {K::SelectNextChar, QTextCursor::Right, S},
        {K::SelectPreviousChar, QTextCursor::Left, S},
        {K::MoveToNextWord, QTextCursor::WordRight, M},
        {K::MoveToPreviousWord, QTextCursor::WordLeft, M},
        {K::SelectNextWord, QTextCursor::WordRight, S},
        {K::SelectPreviousWord, QTextCursor::WordLeft, S},
        {K::MoveToStartOfBlock, QTextCursor::StartOfBlock, M},
        {K::MoveToEndOfBlock, QTextCursor::EndOfBlock, M},
        {K::SelectStartOfBlock, QTextCursor::StartOfBlock, S},
        {K::SelectEndOfBlock, QTextCursor::EndOfBlock, S},
        {K::MoveToStartOfDocument, QTextCursor::Start, M},
        {K::MoveToEndOfDocument, QTextCursor::End, M},
        {K::SelectStartOfDocument, QTextCursor::Start, S},
        {K::SelectEndOfDocument, QTextCursor::End, S},
    };
    for (const Op& o : ops) {
        if (e->matches(o.key)) {
            moveCursor(o.op, o.mode);
            return true;
        }
    }
    const int page = visibleRows();
    if (e->matches(K::MoveToNextLine))
        moveVertically(1, M);
    else if (e->matches(K::MoveToPreviousLine))
        moveVertically(-1, M);
    else if (e->matches(K::SelectNextLine))
        moveVertically(1, S);
    else if (e->matches(K::SelectPreviousLine))
        moveVertically(-1, S);
    else if (e->matches(K::MoveToNextPage))
        moveVertically(page, M);
    else if (e->matches(K::MoveToPreviousPage))
        moveVertically(-page, M);
    else if (e->matches(K::SelectNextPage))
        moveVertically(page, S);
    else if (e->matches(K::SelectPreviousPage))
        moveVertically(-page, S);
    else if (e->matches(K::MoveToStartOfLine))
        moveInRow(false, M);
    else if (e->matches(K::MoveToEndOfLine))
        moveInRow(true, M);
    else if (e->matches(K::SelectStartOfLine))
        moveInRow(false, S);
    else if (e->matches(K::SelectEndOfLine))
        moveInRow(true, S);
    else
        return false;
    return true;
}

void DocumentTextEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter alone breaks the line and Shift+Enter puts "<br>" before the break; with Ctrl or
    // Alt it types nothing, as in Qt's edits.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter =
        (key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & ~Qt::ShiftModifier);
    const QTextCursor old = m_cursor;
    // The modifiers of this very key decide, so a Shift release missed while another window
    // had the focus cannot turn a plain Enter into "<br>".
    if (enter && (mods & Qt::ShiftModifier)) {
        m_cursor.beginEditBlock();
        m_cursor.insertText(QStringLiteral("<br>"));
        m_cursor.insertBlock();
        m_cursor.endEditBlock();
        cursorChanged(old);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (key == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        m_page->removePrevious(m_cursor);
        cursorChanged(old);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!m_cursor.hasSelection())
            m_cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
        cursorChanged(old);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!m_cursor.hasSelection())
            m_cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
        cursorChanged(old);
    } else if (event->matches(QKeySequence::DeleteEndOfLine) ||
               event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_K)) {
        // To the end of the row (Qt's Ctrl+K on X11, named also where the platform theme
        // binds nothing to it).
        const int revision = m_doc->revision();
        const Row r = rowAt(rowOfPosition(m_cursor.position()));
        m_cursor.setPosition(r.block.position() + r.end, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
        if (m_doc->revision() != revision)
            m_page->endTypingStep();
        cursorChanged(old);
    } else if (event->matches(QKeySequence::Delete)) {
        m_page->removeNext(m_cursor);
        cursorChanged(old);
    } else if (enter) {
        // Inside an edit block Qt does not analyse the caret's new line for its x; the line
        // break is an undo step of its own all the same.
        m_cursor.beginEditBlock();
        m_cursor.insertBlock();
        m_cursor.endEditBlock();
        m_page->endTypingStep();
        cursorChanged(old);
    } else if (handleMoveKey(event)) {
        selectionToPrimary();
    } else if (typedText(event)) {
        m_page->typeText(m_cursor, event->text());
        cursorChanged(old);
    } else {
        event->ignore();
    }
}

// ---- mouse

void DocumentTextEdit::mousePressEvent(QMouseEvent* event)
{
    const QTextCursor old = m_cursor;
    const QPoint point = event->position().toPoint();
    const int at = positionAt(point);
    m_unit = Unit::Character;
    if (event->button() == Qt::LeftButton && m_tripleClick.isActive() &&
        (point - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // A third click where the second was selects the row with its line break.
        m_tripleClick.stop();
        m_unit = Unit::Row;
        selectUnit(at);
        m_selecting = true;
        cursorChanged(old);
    } else if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) &&
               m_cursor.hasSelection() && at >= m_cursor.selectionStart() &&
               at <= m_cursor.selectionEnd() && onText(point)) {
        m_mayDrag = true;
        m_pressedAt = event->position().toPoint();
    } else if (event->button() == Qt::LeftButton) {
        m_tripleClick.stop();
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        m_cursor.setPosition(at, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        m_selecting = true;
        cursorChanged(old);
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        m_cursor.setPosition(at);
        insertFromClipboard(true, old);
    }
}

void DocumentTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mayDrag && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance()) {
        // The selected text goes where it is dropped.
        m_mayDrag = false;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(withPlainLineEnds(m_cursor.selectedText()));
        drag->setMimeData(mime);
        if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction) {
            // Moved into another program.
            const QTextCursor old = m_cursor;
            m_cursor.removeSelectedText();
            cursorChanged(old);
        }
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_mouseAt = event->position().toPoint();
    // Held outside the area, the selection goes on growing as the view scrolls.
    if (viewport()->rect().contains(m_mouseAt))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start(AutoScrollInterval, this);
    extendSelection(m_mouseAt);
}

std::pair<int, int> DocumentTextEdit::unitAt(int position) const
{
    if (m_unit == Unit::Row) {
        const Row r = rowAt(rowOfPosition(position));
        const int end = r.block.position() + r.end;
        return {r.block.position() + r.start, std::min(end + 1, m_doc->characterCount() - 1)};
    }
    QTextCursor c(m_doc);
    c.setPosition(position);
    if (m_unit == Unit::Word)
        c.select(QTextCursor::WordUnderCursor);
    return {c.selectionStart(), c.selectionEnd()};
}

void DocumentTextEdit::selectUnit(int position)
{
    std::tie(m_unitStart, m_unitEnd) = unitAt(position);
    m_cursor.setPosition(m_unitStart);
    m_cursor.setPosition(m_unitEnd, QTextCursor::KeepAnchor);
}

void DocumentTextEdit::extendSelection(const QPoint& viewportPoint)
{
    const QTextCursor old = m_cursor;
    const int at = positionAt(viewportPoint);
    if (m_unit == Unit::Character) {
        m_cursor.setPosition(at, QTextCursor::KeepAnchor);
    } else if (m_unit == Unit::Word) {
        // As Qt's edits: the first word stays selected, and beyond it the selection ends at
        // the nearer edge of the word under the pointer (over no word it stays as it is).
        const auto [start, end] = unitAt(at);
        if (at >= m_unitStart && at <= m_unitEnd) {
            m_cursor.setPosition(m_unitStart);
            m_cursor.setPosition(m_unitEnd, QTextCursor::KeepAnchor);
        } else if (start < end) {
            const qreal x = viewportPoint.x() + horizontalScrollBar()->value() - m_margin;
            const bool toStart = x - cursorX(start) < cursorX(end) - x;
            m_cursor.setPosition(at < m_unitStart ? m_unitEnd : m_unitStart);
            m_cursor.setPosition(toStart ? start : end, QTextCursor::KeepAnchor);
        }
    } else {
        // By whole words or rows, keeping the first one selected.
        const auto [start, end] = unitAt(at);
        const bool back = start < m_unitStart;
        m_cursor.setPosition(back ? m_unitEnd : m_unitStart);
        m_cursor.setPosition(back ? start : std::max(end, m_unitEnd), QTextCursor::KeepAnchor);
    }
    if (m_cursor != old)
        cursorChanged(old);
}

void DocumentTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mayDrag) {
        // A click inside the selection without a drag puts the caret there.
        m_mayDrag = false;
        const QTextCursor old = m_cursor;
        m_cursor.setPosition(positionAt(event->position().toPoint()));
        cursorChanged(old);
    }
    m_selecting = false;
    m_autoScroll.stop();
    selectionToPrimary();
}

void DocumentTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QTextCursor old = m_cursor;
    m_doubleClickAt = event->position().toPoint();
    m_unit = Unit::Word;
    selectUnit(positionAt(m_doubleClickAt));
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    m_selecting = true; // a drag goes on by words
    m_mayDrag = false;
    cursorChanged(old);
}

QMenu* DocumentTextEdit::createContextMenu()
{
    auto* menu = new QMenu(this);
    const bool selected = m_cursor.hasSelection();
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QString caption = QCoreApplication::translate("QWidgetTextControl", text);
        const QKeySequence sequence(key);
        if (!sequence.isEmpty())
            caption += u'\t' + sequence.toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(caption, this, slot);
        action->setEnabled(enabled);
    };
    add("&Undo", QKeySequence::Undo, m_doc->isUndoAvailable(), &DocumentTextEdit::undo);
    add("&Redo", QKeySequence::Redo, m_doc->isRedoAvailable(), &DocumentTextEdit::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, selected, &DocumentTextEdit::cut);
    add("&Copy", QKeySequence::Copy, selected, &DocumentTextEdit::copy);
    add("&Paste", QKeySequence::Paste, QGuiApplication::clipboard()->mimeData()->hasText(),
        &DocumentTextEdit::paste);
    add("Delete", QKeySequence::UnknownKey, selected, [this] {
        const QTextCursor old = m_cursor;
        m_cursor.removeSelectedText();
        cursorChanged(old);
    });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !m_doc->isEmpty(), &DocumentTextEdit::selectAll);
    return menu;
}

void DocumentTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DocumentTextEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    // A caret shows where the text would go.
    const int at = positionAt(event->position().toPoint());
    if (at != m_dropAt) {
        m_dropAt = at;
        viewport()->update();
    }
}

void DocumentTextEdit::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropAt = -1;
    viewport()->update();
}

void DocumentTextEdit::dropEvent(QDropEvent* event)
{
    m_dropAt = -1;
    if (!event->mimeData()->hasText())
        return;
    const int at = positionAt(event->position().toPoint());
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (move && at >= m_cursor.selectionStart() && at <= m_cursor.selectionEnd()) {
        event->ignore();
        viewport()->update();
        return;
    }
    QString text = event->mimeData()->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QTextCursor old = m_cursor;
    QTextCursor target(m_doc);
    target.setPosition(at);
    m_cursor.beginEditBlock();
    if (move)
        m_cursor.removeSelectedText();
    target.insertText(text);
    m_cursor.endEditBlock();
    m_cursor = target;
    event->acceptProposedAction();
    if (move)
        event->setDropAction(Qt::CopyAction); // the text is moved already: nothing to remove
    cursorChanged(old);
    viewport()->update();
}

void DocumentTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- focus, caret and input method

void DocumentTextEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    if (m_cursor.hasSelection())
        viewport()->update();
}

void DocumentTextEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretOn = false;
    viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    if (m_cursor.hasSelection())
        viewport()->update();
}

void DocumentTextEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() == m_autoScroll.timerId()) {
        // As Qt's edits: a single step of each bar towards the pointer, the sooner the farther
        // it is from the view.
        const QRect visible = viewport()->rect();
        const QPoint p = m_mouseAt;
        const int dy = std::max(p.y() - visible.top(), visible.bottom() - p.y()) - visible.height();
        const int dx = std::max(p.x() - visible.left(), visible.right() - p.x()) - visible.width();
        const int delta = std::max({dx, dy, 7});
        m_autoScroll.start(4900 / (delta * delta), this);
        if (dy > 0)
            verticalScrollBar()->triggerAction(p.y() < visible.center().y()
                                                   ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
        if (dx > 0)
            horizontalScrollBar()->triggerAction(p.x() < visible.center().x()
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        extendSelection(m_mouseAt);
        return;
    }
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretOn = !m_caretOn;
    viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
}

void DocumentTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    const bool gettingInput = !e->commitString().isEmpty() || e->preeditString() != m_preedit ||
                              e->replacementLength() > 0;
    if (!gettingInput && e->attributes().isEmpty()) {
        e->ignore();
        return;
    }
    const QTextCursor old = m_cursor;
    const int oldRow = rowOfPosition(m_cursor.position());
    // Selections count from the start of the text the input method was shown.
    const int origin = m_cursor.block().position() + RowGeometry::surroundingStart(m_cursor);
    m_cursor.beginEditBlock();
    if (gettingInput)
        m_cursor.removeSelectedText();
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        QTextCursor c = m_cursor;
        c.setPosition(c.position() + e->replacementStart());
        c.setPosition(c.position() + e->replacementLength(), QTextCursor::KeepAnchor);
        c.insertText(e->commitString());
    }
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Selection) {
            const int start = origin + a.start;
            m_cursor.setPosition(start);
            m_cursor.setPosition(start + a.length, QTextCursor::KeepAnchor);
        }
    }
    m_cursor.endEditBlock();
    if (gettingInput)
        m_preedit = e->preeditString();
    m_preeditCursor = int(m_preedit.size());
    m_preeditHidesCaret = false;
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
            m_preeditHidesCaret = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (f.isValid())
                m_preeditFormats.append({a.start, a.length, f});
        }
    }
    std::sort(m_preeditFormats.begin(), m_preeditFormats.end(),
              [](const auto& x, const auto& y) { return x.start < y.start; });
    updateScrollBars();
    updateRows(oldRow, oldRow);
    cursorChanged(old);
}

QVariant DocumentTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QTextBlock block = m_cursor.block();
    const int inBlock = m_cursor.position() - block.position();
    // A long line is shown to the input method as the part around the caret.
    const int length = block.length() - 1;
    const int from = RowGeometry::surroundingStart(m_cursor);
    const int to = std::min(length, inBlock + RowGeometry::SurroundingChars);
    const QString text = [&] {
        if (query != Qt::ImSurroundingText && query != Qt::ImTextBeforeCursor &&
            query != Qt::ImTextAfterCursor)
            return QString();
        return block.text();
    }();
    const QPoint origin = viewport()->pos();
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImReadOnly:
        return false;
    case Qt::ImCursorRectangle:
        return QRectF(cursorRect().translated(origin));
    case Qt::ImAnchorRectangle: {
        const int x =
            qFloor(cursorX(m_cursor.anchor())) + m_margin - horizontalScrollBar()->value();
        return QRectF(
            QRect(x, rowTop(rowOfPosition(m_cursor.anchor())), 1, m_lineHeight).translated(origin));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inBlock - from;
    case Qt::ImAnchorPosition:
        return std::clamp(m_cursor.anchor() - block.position() - from, 0, to - from);
    case Qt::ImSurroundingText:
        return text.mid(from, to - from);
    case Qt::ImTextBeforeCursor:
        return text.mid(from, inBlock - from);
    case Qt::ImTextAfterCursor:
        return text.mid(inBlock, to - inBlock);
    case Qt::ImCurrentSelection:
        return m_cursor.selectedText();
    case Qt::ImAbsolutePosition:
        return m_cursor.position();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
