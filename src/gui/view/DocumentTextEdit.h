// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/view/RowGeometry.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>
#include <vector>

class QMenu;
class RowPainter;
class TextColouring;
class QTextDocument;
namespace pages
{
class PageModel;
}

// The document's text area: a plain-text editor over a QTextDocument whose lines never wrap.
// It lays out only the part of a line that is on screen; where its text stands comes from
// RowGeometry, so a page that is one long line types as fast as short lines.
// Shift+Enter puts "<br>" before the line break.
class DocumentTextEdit : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Shows the page and owns it from now on; without one, a new untitled page of its own.
    explicit DocumentTextEdit(QWidget* parent, pages::PageModel* page = nullptr);
    ~DocumentTextEdit() override;

    pages::PageModel* page() const { return m_page; }
    QTextDocument* document() const { return m_doc; }
    QTextCursor textCursor() const { return m_cursor; }
    void setTextCursor(const QTextCursor& cursor);
    // Fills the text area; the undo history starts empty.
    void setPlainText(const QString& text);
    QString toPlainText() const;

    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void ensureCursorVisible();
    // The caret in viewport coordinates.
    QRect cursorRect() const;
    // The character at a document position, and the position nearest to a point, in viewport
    // coordinates.
    QRect positionRect(int position) const;
    int positionAt(const QPoint& viewportPoint) const;
    // The text of positions [from, to) (to the end when -1) with "\n" for every line break.
    QString accessibleText(int from = 0, int to = -1) const;
    // A screen reader counts characters (a surrogate pair is one), the document UTF-16 units:
    // the offset it reads for a document position, and the position of an offset it gives.
    int readerOffset(int position) const;
    int documentPosition(int offset) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Called by the document's layout after every change.
    void documentChanged(int from, int charsRemoved, int charsAdded);
    qreal blockWidth(const QTextBlock& block) const;
    int lineHeight() const { return m_lineHeight; }
    // The widest row's width in pixels, without margins.
    qreal widestRowWidth() const { return m_maxWidth; }

    // Colours drawn over the text; nullptr draws it all in the text colour. Not owned.
    void setColouring(TextColouring* colouring);
    // The colours of document positions [from, to) changed beyond what an edit repaints.
    void coloursChanged(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    using Row = RowGeometry::Row;
    Row rowAt(int row) const;
    int rowOfPosition(int position) const;
    int rowCount() const;
    int firstVisibleRow() const;
    int rowTop(int row) const;
    int visibleRows() const;

    qreal cursorX(int position) const;

    void paintRow(QPainter& painter, int row, const QRect& exposed);
    void updateFont();
    void updateScrollBars();
    // How far the view must scroll to show the end of the widest row.
    int horizontalNeed() const;
    void updateRows(int firstRow, int lastRow);
    void cursorChanged(const QTextCursor& old, bool keepDesiredX = false);
    void moveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode);
    void moveVertically(int rows, QTextCursor::MoveMode mode);
    void moveInRow(bool toEnd, QTextCursor::MoveMode mode);
    bool handleMoveKey(QKeyEvent* event);
    void insertFromClipboard(bool selection, const QTextCursor& old);
    void restartBlink();
    // `known`: the document's text from `knownStart` (as documentText gives it), where the
    // caller has it already.
    void tellAccessibility(int from, int charsRemoved, int charsAdded, const QString& known = {},
                           int knownStart = 0);
    // The document's characters of positions [from, to) (to the end when -1), a block's end
    // as U+2029.
    QString documentText(int from, int to) const;
    void announceCursor();
    // Whether a viewport point is over the text of a row, not beyond its end.
    bool onText(const QPoint& viewportPoint) const;
    void selectionToPrimary();
    // What a double or triple click selects: the word or the row (with its break) at position.
    std::pair<int, int> unitAt(int position) const;
    void selectUnit(int position);
    void extendSelection(const QPoint& viewportPoint);
    QMenu* createContextMenu();

    pages::PageModel* m_page = nullptr;
    QTextDocument* m_doc = nullptr;
    QTextCursor m_cursor;
    int m_lineHeight = 1;
    int m_margin = 4;
    qreal m_tabStop = 80;
    qreal m_maxWidth = 0;
    int m_rows = 1;              // rows when the document last changed
    int m_scrolledRevision = -1; // the document's revision when the caret was last shown
    std::unique_ptr<RowGeometry> m_geometry;
    std::unique_ptr<RowPainter> m_painter;
    qreal m_desiredX = -1;
    bool m_caretOn = false;
    bool m_selecting = false;
    bool m_mayDrag = false; // pressed inside the selection: a drag may follow
    QPoint m_pressedAt;
    int m_dropAt = -1; // where dragged text would go, or -1
    QBasicTimer m_blink;
    QBasicTimer m_tripleClick; // runs for a moment after a double click
    QPoint m_doubleClickAt;
    // A drag after a double or triple click extends by words or rows from the first one.
    enum class Unit { Character, Word, Row } m_unit = Unit::Character;
    int m_unitStart = 0;
    int m_unitEnd = 0;
    QBasicTimer m_autoScroll; // while the mouse is held outside during a selection
    QPoint m_mouseAt;
    // Input-method composition shown at the caret, not yet in the document.
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    int m_preeditCursor = 0;
    bool m_preeditHidesCaret = false;
    TextColouring* m_colouring = nullptr;
    QString m_accessibleCopy; // the text as a screen reader last heard of it
    int m_heardCaret = 0;
    std::pair<int, int> m_heardSelection{-1, -1}; // none
};
