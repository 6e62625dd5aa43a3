// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/pages/PageModel.h"

#include "core/platform/LineEnds.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace pages
{

namespace
{

// Between two such characters there is always a grapheme cluster boundary, and no rule of
// Unicode's cluster breaking looks back across them.
bool plainLetter(QChar c)
{
    if (c.isSurrogate() || c.direction() != QChar::DirL || c.isMark())
        return false;
    const char16_t u = c.unicode();
    return !((u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
             (u >= 0xAC00 && u <= 0xD7FF));
}

QString textBetween(const QTextDocument* doc, const QTextBlock& block, int from, int to)
{
    if (to - from > 1024)
        return block.text().mid(from - block.position(), to - from);
    QString text(to - from, Qt::Uninitialized);
    for (int i = from; i < to; ++i)
        text[i - from] = doc->characterAt(i);
    return text;
}

// The end of the grapheme cluster at position, found from the text around it: Qt's own
// QTextLayout::nextCursorPosition analyses the whole block, a long line on every key.
int clusterEnd(const QTextDocument* doc, const QTextBlock& block, int position)
{
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length() - 1;
    const auto cut = [&](int at) {
        return at == blockStart ||
               (plainLetter(doc->characterAt(at - 1)) && plainLetter(doc->characterAt(at)));
    };
    int from = position;
    const int reach = std::max(blockStart, position - 256);
    while (from > reach && !cut(from))
        --from;
    if (!cut(from))
        from = blockStart;
    for (int to = std::min(blockEnd, position + 32);;
         to = std::min(blockEnd, to + 4 * (to - from))) {
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme,
                                     textBetween(doc, block, from, to));
        clusters.setPosition(position - from);
        const qsizetype next = clusters.toNextBoundary();
        // A boundary before the window's end is one in the whole line too.
        if (next >= 0 && (from + next < to || to == blockEnd))
            return from + int(next);
    }
}

} // namespace

PageModel::PageModel(QObject* parent) : QObject(parent), m_doc(new QTextDocument(this))
{
    m_doc->setUndoRedoEnabled(true);
}

PageModel::~PageModel() = default;

QString PageModel::text() const
{
    return platform::fromBlockText(m_doc->toRawText());
}

bool PageModel::isModified() const
{
    return m_doc->isModified();
}

void PageModel::setModified(bool modified)
{
    m_doc->setModified(modified);
}

void PageModel::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged(m_path);
}

// Typed text goes in inside an edit block, where Qt does not re-analyse the whole line for
// the caret's x (the view keeps its own). Qt merges consecutive typed inserts into one undo
// step but never two edit blocks, so a block joins the previous one exactly where Qt would
// have merged: the last edit was text typed as a block, it ends at the caret, nothing changed
// since and the document is modified. Where Qt would start a new step anyway the block is a
// new one; where it cannot be told, the text goes in as a plain insert, as Qt's edits do.
void PageModel::typeText(QTextCursor& cursor, const QString& text)
{
    const int revision = m_doc->revision();
    const bool modified = m_doc->isModified();
    const bool afterTyping = revision == m_typed.revision;
    const bool merges = afterTyping && modified && cursor.position() == m_typed.end;
    const bool newStep = !modified || !m_doc->isUndoAvailable() ||
                         revision == m_notInsertRevision || (afterTyping && !merges);
    if (cursor.hasSelection() || !m_doc->isUndoRedoEnabled() ||
        !(newStep || (merges && m_typed.block))) {
        cursor.insertText(text);
        m_typed = {m_doc->revision(), cursor.position(), false};
        return;
    }
    if (merges)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    m_typed = {m_doc->revision(), cursor.position(), true};
}

// Inside an edit block Qt does not analyse the whole line for the caret's x. Qt's insertText
// is an edit block of its own where it removes a selection or breaks lines; other text goes in
// as a plain insert, which Qt merges with an insert that ended at the cursor just before (text
// typed or inserted so): there the block joins the previous one.
void PageModel::insertText(QTextCursor& cursor, const QString& text)
{
    const bool plain = !cursor.hasSelection() && !text.isEmpty() &&
                       std::none_of(text.begin(), text.end(), [](QChar c) {
                           return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator ||
                                  c == QChar(0xFDD0) || c == QChar(0xFDD1);
                       });
    const bool merges = plain && m_doc->revision() == m_typed.revision &&
                        cursor.position() == m_typed.end && m_doc->isModified() &&
                        m_doc->isUndoRedoEnabled();
    if (merges && !m_typed.block) { // a plain insert merges only with a plain one
        cursor.insertText(text);
        m_typed = {m_doc->revision(), cursor.position(), false};
        return;
    }
    if (merges)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    if (plain)
        m_typed = {m_doc->revision(), cursor.position(), true};
}

void PageModel::endTypingStep()
{
    m_notInsertRevision = m_doc->revision();
}

// Backspace and Delete go in as edit blocks, inside which Qt does not analyse the whole line
// for the caret's x. Qt merges its plain single removals into one undo step where one ends or
// starts at the gap the one before left, nothing changed in between and the page is
// modified; a block joins the previous one exactly there. (Qt also looks at where the characters
// stand in its text buffer, which nothing shows: a run of removals across text typed at another
// time is one step here, two to Qt.)
void PageModel::removePrevious(QTextCursor& cursor)
{
    if (cursor.position() == 0 && !cursor.hasSelection())
        return;
    remove(cursor, true);
}

void PageModel::removeNext(QTextCursor& cursor)
{
    if (cursor.position() >= m_doc->characterCount() - 1 && !cursor.hasSelection())
        return;
    remove(cursor, false);
}

void PageModel::remove(QTextCursor& cursor, bool toTheLeft)
{
    const int revision = m_doc->revision();
    const QTextBlock block = cursor.block();
    const int at = cursor.position();
    const int blockEnd = block.position() + block.length() - 1;
    const bool selection = cursor.hasSelection();
    // A line break's removal is a step of its own to Qt, as a selection's is.
    const bool lineBreak = toTheLeft ? at == block.position() : at == blockEnd;
    // The characters to remove: Qt takes a surrogate pair whole.
    int from = at;
    int to = at;
    if (toTheLeft) {
        from = at - 1;
        if (from > block.position() && m_doc->characterAt(from).isLowSurrogate() &&
            m_doc->characterAt(from - 1).isHighSurrogate())
            --from;
    } else {
        to = lineBreak ? at + 1 : clusterEnd(m_doc, block, at);
    }
    // Qt merges a removal that ends or starts where the last one left its gap.
    const bool merges = !selection && !lineBreak && revision == m_removal.revision &&
                        (to == m_removal.at || from == m_removal.at) && m_doc->isModified() &&
                        m_doc->isUndoRedoEnabled();
    if (merges)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    if (selection) {
        cursor.removeSelectedText();
    } else if (toTheLeft) {
        cursor.deletePreviousChar(); // a surrogate pair whole, as Qt's own
    } else {
        // Selected backwards, so that an undo leaves the cursor as it does after deleteChar.
        cursor.setPosition(to);
        cursor.setPosition(at, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    if (m_doc->revision() == revision)
        return;
    endTypingStep();
    m_removal = {};
    if (!selection && !lineBreak)
        m_removal = {m_doc->revision(), cursor.position()};
}

} // namespace pages
