// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/markup/MarkupTokenizer.h"
#include "text/view/TextColouring.h"

#include <QColor>
#include <QObject>
#include <array>
#include <vector>

class DocumentTextEdit;
class QTextDocument;
class QWidget;
class QMdiArea;

namespace markup
{

// The colour of a kind of markup on the document's pale green (Text: invalid, the view's own).
QColor MarkupColour(MarkupKind kind);

// Colours the markup of one document view. It lives as long as the view's document (or until
// it is deleted) and reads the text only where the view paints and, after an edit, from the
// edit to where the tokenizer's state agrees with the one it kept before. The states it keeps
// also serve typing help, which keeps them while the colours are off (paints false).
class MarkupColouring : public QObject, public TextColouring
{
    Q_OBJECT
public:
    explicit MarkupColouring(DocumentTextEdit* view, bool paints = true);
    ~MarkupColouring() override;

    bool paints() const { return m_paints; }
    void setPaints(bool on);
    // The view's colouring of its document, made (not painting) if there is none yet.
    static MarkupColouring* of(DocumentTextEdit* view);

    // A position at or before position where the tokenizer reads text (outside tags and
    // comments) and its state there, found among the states kept of the last few lines; else
    // the start of the earliest of those lines.
    std::pair<int, TokenizerState> textStateBefore(int position);

    QList<Run> colours(const QTextBlock& block, int from, int length) override;

    // The runs of [from, from + length) of a block, starts relative to from.
    QList<MarkupRun> runs(const QTextBlock& block, int from, int length);

private:
    struct Mark {
        int at;
        TokenizerState state;
    };
    struct Line {
        int length = 0;          // without the line break
        std::vector<Mark> marks; // ascending; the first at 0 once the line's start is known
        TokenizerState end;      // valid for lines before the frontier
    };

    void contentsChange(int position, int removed, int added);
    void reset();
    void coloursChanged(int from, int to);
    const QString& textOf(int line);
    // Reads on from the frontier until the state at position at of line is kept.
    void reach(int line, int at);
    // A mark at or before at of a line that is known that far.
    const Mark& markBefore(int line, int at) const;
    // Reads line from its last mark to its end; the frontier moves to the next line.
    void finishLine(int line, int upTo);

    DocumentTextEdit* m_view;
    QTextDocument* m_doc;
    bool m_paints;
    std::vector<Line> m_lines;
    // Lines before it are read to their end; from it on only its marks are known.
    int m_frontier = 0;
    int m_cachedLine = -1;
    QString m_cachedText;
    std::array<QColor, MarkupKindCount> m_colours;
};

// Turns the colouring of a window's document views on or off.
void ColourMarkup(QWidget* window, bool on);
// ... of every child window of the area.
void ColourMarkupInArea(QMdiArea* area, bool on);

} // namespace markup
