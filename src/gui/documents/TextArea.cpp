// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/TextArea.h"

#include "core/platform/LineEnds.h"
#include "gui/view/DocumentTextEdit.h"
#include "text/pages/PageModel.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TextArea::TextArea(QWidget* widget) : m_widget(widget) {}

bool TextArea::isNull() const
{
    return !plain() && !line();
}

QWidget* TextArea::widget() const
{
    return m_widget.data();
}

DocumentTextEdit* TextArea::plain() const
{
    return qobject_cast<DocumentTextEdit*>(m_widget.data());
}

QLineEdit* TextArea::line() const
{
    return qobject_cast<QLineEdit*>(m_widget.data());
}

int TextArea::toContract(int widgetPos) const
{
    // Every block break before the position stands for two characters, CR and LF.
    const QTextBlock block = plain()->document()->findBlock(widgetPos);
    return widgetPos + (block.isValid() ? block.blockNumber() : 0);
}

int TextArea::toWidget(int contractPos) const
{
    QTextDocument* doc = plain()->document();
    if (contractPos <= 0)
        return 0;
    // The last block whose start, counted in the program's terms, is at or before the position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        const QTextBlock b = doc->findBlockByNumber(mid);
        if (b.position() + mid <= contractPos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const int end = block.position() + block.length() - 1; // before the block break
    return std::min(contractPos - lo, end);
}

QString TextArea::text() const
{
    if (DocumentTextEdit* p = plain())
        return p->page()->text();
    if (QLineEdit* l = line())
        return l->text();
    return {};
}

void TextArea::setText(const QString& text)
{
    if (DocumentTextEdit* p = plain()) {
        QTextCursor cursor(p->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(platform::toBlockText(text));
        cursor.endEditBlock();
        cursor.setPosition(0);
        p->setTextCursor(cursor);
    } else if (QLineEdit* l = line()) {
        l->selectAll();
        l->insert(text);
        l->setCursorPosition(0);
    }
}

void TextArea::initText(const QString& text)
{
    if (DocumentTextEdit* p = plain()) {
        p->setPlainText(platform::toBlockText(text));
        p->document()->setModified(false);
        QTextCursor cursor(p->document());
        p->setTextCursor(cursor);
    } else if (QLineEdit* l = line()) {
        l->setText(text);
        l->setModified(false);
        l->setCursorPosition(0);
    }
}

QString TextArea::selectedText() const
{
    if (DocumentTextEdit* p = plain())
        return platform::fromBlockText(p->textCursor().selectedText());
    if (QLineEdit* l = line())
        return l->selectedText();
    return {};
}

void TextArea::setSelectedText(const QString& text)
{
    if (DocumentTextEdit* p = plain()) {
        QTextCursor cursor = p->textCursor();
        p->page()->insertText(cursor, platform::toBlockText(text));
        p->setTextCursor(cursor);
    } else if (QLineEdit* l = line()) {
        l->insert(text);
    }
}

int TextArea::selStart() const
{
    if (DocumentTextEdit* p = plain())
        return toContract(p->textCursor().selectionStart());
    if (QLineEdit* l = line())
        return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    return 0;
}

int TextArea::selLength() const
{
    if (DocumentTextEdit* p = plain()) {
        const QTextCursor cursor = p->textCursor();
        return toContract(cursor.selectionEnd()) - toContract(cursor.selectionStart());
    }
    if (QLineEdit* l = line())
        return int(l->selectedText().size());
    return 0;
}

void TextArea::setSelStart(int start)
{
    if (DocumentTextEdit* p = plain()) {
        QTextCursor cursor(p->document());
        cursor.setPosition(toWidget(start));
        p->setTextCursor(cursor);
    } else if (QLineEdit* l = line()) {
        l->setCursorPosition(start);
    }
}

void TextArea::setSelLength(int length)
{
    const int start = selStart();
    if (DocumentTextEdit* p = plain()) {
        QTextCursor cursor(p->document());
        cursor.setPosition(toWidget(start));
        cursor.setPosition(toWidget(start + std::max(0, length)), QTextCursor::KeepAnchor);
        p->setTextCursor(cursor);
    } else if (QLineEdit* l = line()) {
        l->setSelection(start, std::max(0, length));
    }
}

void TextArea::setFocus()
{
    if (QWidget* w = m_widget.data())
        w->setFocus(Qt::OtherFocusReason);
}

void TextArea::undo()
{
    if (DocumentTextEdit* p = plain())
        p->undo();
    else if (QLineEdit* l = line())
        l->undo();
}
