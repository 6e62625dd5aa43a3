// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class DocumentTextEdit;
class QLineEdit;

// A non-owning handle over a widget named txtText: a DocumentTextEdit in a document, a QLineEdit
// in the colour mixer. Texts and positions are in the program's terms: line ends are CR LF and
// count as two positions. A null handle (or one whose widget is gone) does nothing.
class TextArea
{
public:
    TextArea() = default;
    explicit TextArea(QWidget* widget);

    bool isNull() const;
    QWidget* widget() const;

    QString text() const;
    // Replaces everything as one undoable edit; the caret ends at 0.
    void setText(const QString& text);
    // Fills a new window: the undo history starts empty and the text counts as unchanged.
    void initText(const QString& text);

    QString selectedText() const;
    // Replaces the selection (or inserts at the caret); the caret ends after the text.
    void setSelectedText(const QString& text);

    int selStart() const;
    int selLength() const;
    // Caret at start, nothing selected.
    void setSelStart(int start);
    // Extends the selection from selStart.
    void setSelLength(int length);

    void setFocus();
    void undo();

private:
    DocumentTextEdit* plain() const;
    QLineEdit* line() const;
    int toContract(int widgetPos) const;
    int toWidget(int contractPos) const;

    QPointer<QWidget> m_widget;
};
