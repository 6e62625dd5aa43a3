// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/DocumentTextAccessible.h"

#include "gui/view/DocumentTextEdit.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace
{

QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (className == QLatin1String("DocumentTextEdit") && object && object->isWidgetType())
        return new DocumentTextAccessible(static_cast<DocumentTextEdit*>(object));
    return nullptr;
}

constexpr char16_t LineSeparator = 0x2028;

} // namespace

DocumentTextAccessible::DocumentTextAccessible(DocumentTextEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void DocumentTextAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    Q_UNUSED(installed);
}

DocumentTextEdit* DocumentTextAccessible::edit() const
{
    return static_cast<DocumentTextEdit*>(widget());
}

void* DocumentTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State DocumentTextAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString DocumentTextAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return edit()->accessibleText();
    return QAccessibleWidget::text(type);
}

void DocumentTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor c = edit()->textCursor();
    const bool any = selectionIndex == 0 && c.hasSelection();
    *startOffset = any ? edit()->readerOffset(c.selectionStart()) : 0;
    *endOffset = any ? edit()->readerOffset(c.selectionEnd()) : 0;
}

int DocumentTextAccessible::selectionCount() const
{
    return edit()->textCursor().hasSelection() ? 1 : 0;
}

void DocumentTextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void DocumentTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor c = edit()->textCursor();
    c.clearSelection();
    edit()->setTextCursor(c);
}

void DocumentTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor c = edit()->textCursor();
    c.setPosition(position(startOffset));
    c.setPosition(position(endOffset), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
}

int DocumentTextAccessible::cursorPosition() const
{
    return edit()->readerOffset(edit()->textCursor().position());
}

void DocumentTextAccessible::setCursorPosition(int offset)
{
    QTextCursor c = edit()->textCursor();
    c.setPosition(position(offset));
    edit()->setTextCursor(c);
}

QString DocumentTextAccessible::text(int startOffset, int endOffset) const
{
    const int from = position(startOffset);
    return edit()->accessibleText(from, std::max(from, position(endOffset)));
}

int DocumentTextAccessible::characterCount() const
{
    return edit()->readerOffset(positions());
}

int DocumentTextAccessible::positions() const
{
    return edit()->document()->characterCount() - 1;
}

int DocumentTextAccessible::position(int offset) const
{
    return std::clamp(edit()->documentPosition(offset), 0, positions());
}

QRect DocumentTextAccessible::characterRect(int offset) const
{
    const QRect r = edit()->positionRect(position(offset));
    return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int DocumentTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint at = edit()->viewport()->mapFromGlobal(point);
    return edit()->viewport()->rect().contains(at) ? edit()->readerOffset(edit()->positionAt(at))
                                                   : -1;
}

void DocumentTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    setSelection(0, startIndex, endIndex);
    edit()->ensureCursorVisible();
}

QString DocumentTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run of plain text without attributes.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// Units never reach across a row: a row is a line, and a line break ends every unit. Within a
// row, characters, words and sentences are where QTextBoundaryFinder finds their boundaries
// (each kana or kanji is a word of its own there); the line break is a character and a word
// of its own and ends its sentence. The caret at the end of the text stands on the last word
// or sentence of a last row that has any, and before nothing for characters.
std::pair<int, int> DocumentTextAccessible::unitAt(int offset,
                                                   QAccessible::TextBoundaryType type) const
{
    const int n = positions();
    if (type == QAccessible::NoBoundary)
        return {0, n};
    const QTextDocument* doc = edit()->document();
    QTextBlock block = doc->findBlock(offset);
    if (!block.isValid())
        block = doc->lastBlock();
    const QString blockText = block.text();
    const int at = std::clamp(offset - block.position(), 0, int(blockText.size()));
    const int rowStart = at > 0 ? int(blockText.lastIndexOf(QChar(LineSeparator), at - 1)) + 1 : 0;
    const int soft = int(blockText.indexOf(QChar(LineSeparator), at));
    // With its line break, where there is one.
    const int rowEnd = soft >= 0                ? soft + 1
                       : block.next().isValid() ? int(blockText.size()) + 1
                                                : int(blockText.size());
    const int from = block.position() + rowStart;
    const int to = block.position() + rowEnd;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary)
        return {from, to};
    int i = offset - from;
    if (offset >= n) {
        if (type == QAccessible::CharBoundary || from == to)
            return {n, n};
        i = to - from - 1;
    }
    const QTextBoundaryFinder::BoundaryType kind =
        type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
        : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                            : QTextBoundaryFinder::Sentence;
    const QString row = edit()->accessibleText(from, to);
    QTextBoundaryFinder finder(kind, row);
    finder.setPosition(i);
    const int start = finder.isAtBoundary() ? i : int(finder.toPreviousBoundary());
    finder.setPosition(i);
    const int end = int(finder.toNextBoundary());
    return {from + std::max(0, start), end < 0 ? to : from + end};
}

// The unit at offset (step 0), the one before it (-1) or the one after it (1). Nothing before
// the first unit is [0, 0), nothing after the last one [n, n); an offset outside the text
// has no unit.
QString DocumentTextAccessible::unitText(int offset, QAccessible::TextBoundaryType type, int step,
                                         int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    offset = offset == -1 ? count : offset;
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const int n = positions();
    auto [start, end] = unitAt(position(offset), type);
    if (step < 0)
        std::tie(start, end) = start > 0 ? unitAt(start - 1, type) : std::pair(0, 0);
    else if (step > 0)
        std::tie(start, end) = end < n ? unitAt(end, type) : std::pair(n, n);
    *startOffset = edit()->readerOffset(start);
    *endOffset = edit()->readerOffset(end);
    return edit()->accessibleText(start, end);
}

QString DocumentTextAccessible::textBeforeOffset(int offset,
                                                 QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const
{
    return unitText(offset, boundaryType, -1, startOffset, endOffset);
}

QString DocumentTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    return unitText(offset, boundaryType, 0, startOffset, endOffset);
}

QString DocumentTextAccessible::textAfterOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    return unitText(offset, boundaryType, 1, startOffset, endOffset);
}

void DocumentTextAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void DocumentTextAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void DocumentTextAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // One undoable edit, as the user's own typing; the caret ends after the new text.
    QTextCursor c(edit()->document());
    c.setPosition(position(startOffset));
    c.setPosition(position(endOffset), QTextCursor::KeepAnchor);
    c.insertText(text);
    edit()->setTextCursor(c);
}
