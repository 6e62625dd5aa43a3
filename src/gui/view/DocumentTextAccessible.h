// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <utility>

class DocumentTextEdit;

// What a screen reader sees of a document view: an editable, multi-line text whose offsets
// count characters as AT-SPI does (a line break is one, "\n"; so is a surrogate pair, two
// positions in the document).
class DocumentTextAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface
{
public:
    explicit DocumentTextAccessible(DocumentTextEdit* edit);
    // Lets Qt's accessibility find this interface for every DocumentTextEdit.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // Every kind of unit at every offset, never Qt's default, which loops forever where
    // QTextBoundaryFinder finds no further boundary.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    DocumentTextEdit* edit() const;
    // The document's positions, and the position of a reader's offset, within them.
    int positions() const;
    int position(int offset) const;
    // [start, end) of the unit of a kind at offset (0 to the character count).
    std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType type) const;
    QString unitText(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset,
                     int* endOffset) const;
};
