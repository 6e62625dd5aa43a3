// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/pages/PageModel.h"

#include "core/platform/LineEnds.h"

#include <QTextCursor>
#include <QTextDocument>

namespace pages
{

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

void PageModel::endTypingStep()
{
    m_notInsertRevision = m_doc->revision();
}

} // namespace pages
