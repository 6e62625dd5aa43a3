// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/view/DocumentTextAccessible.h"

#include "gui/view/DocumentTextEdit.h"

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
    *startOffset = any ? c.selectionStart() : 0;
    *endOffset = any ? c.selectionEnd() : 0;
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
    const int n = characterCount();
    QTextCursor c = edit()->textCursor();
    c.setPosition(std::clamp(startOffset, 0, n));
    c.setPosition(std::clamp(endOffset, 0, n), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
}

int DocumentTextAccessible::cursorPosition() const
{
    return edit()->textCursor().position();
}

void DocumentTextAccessible::setCursorPosition(int position)
{
    QTextCursor c = edit()->textCursor();
    c.setPosition(std::clamp(position, 0, characterCount()));
    edit()->setTextCursor(c);
}

QString DocumentTextAccessible::text(int startOffset, int endOffset) const
{
    const int n = characterCount();
    const int from = std::clamp(startOffset, 0, n);
    const int to = std::clamp(endOffset, from, n);
    return edit()->accessibleText(from, to);
}

int DocumentTextAccessible::characterCount() const
{
    return edit()->document()->characterCount() - 1;
}

QRect DocumentTextAccessible::characterRect(int offset) const
{
    const QRect r = edit()->positionRect(std::clamp(offset, 0, characterCount()));
    return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int DocumentTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint at = edit()->viewport()->mapFromGlobal(point);
    return edit()->viewport()->rect().contains(at) ? edit()->positionAt(at) : -1;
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
    const int n = characterCount();
    QTextCursor c(edit()->document());
    c.setPosition(std::clamp(startOffset, 0, n));
    c.setPosition(std::clamp(endOffset, 0, n), QTextCursor::KeepAnchor);
    c.insertText(text);
    edit()->setTextCursor(c);
}
