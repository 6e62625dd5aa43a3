// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"

#include <QObject>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace pages
{

// One open page without its window: its text, where it lives on disk and how it is written
// there. Views show its document; the file commands, recovery and the previews read it here.
class PageModel : public QObject
{
    Q_OBJECT
public:
    // An untitled, empty page.
    explicit PageModel(QObject* parent = nullptr);
    ~PageModel() override;

    QTextDocument* document() const { return m_doc; }
    // The text as saved: every line end is CR LF.
    QString text() const;
    bool isModified() const;
    void setModified(bool modified);

    // The file's full path, or documents::UntitledName for a page never saved.
    const QString& path() const { return m_path; }
    bool isUntitled() const { return m_path == documents::UntitledName; }
    void setPath(const QString& path);

    // How Save writes the page: as its file was, code page 932 for a new page.
    documents::PageFormat format;
    // The file as it was read or last saved; not known for a page that was never a file.
    platform::FileStamp diskStamp;
    // A change on disk the user has already been told about.
    platform::FileStamp toldStamp;

    // Inserts text typed at the cursor. Consecutive typing forms one undo step, as Qt's own
    // edits group it; a step ends where the text or the caret went elsewhere in between.
    void typeText(QTextCursor& cursor, const QString& text);
    // Inserts text as QTextCursor::insertText does (a paste, a tag), in the same undo steps.
    void insertText(QTextCursor& cursor, const QString& text);
    // Called after a key that removed text or broke a line: what is typed next is a new step.
    void endTypingStep();
    // Backspace and Delete: the selection, else the character before the cursor (a surrogate
    // pair whole) or the grapheme cluster after it, as Qt's own deletePreviousChar and
    // deleteChar remove them, without Qt analysing the whole line; undo steps as theirs.
    void removePrevious(QTextCursor& cursor);
    void removeNext(QTextCursor& cursor);

signals:
    void pathChanged(const QString& path);

private:
    QTextDocument* m_doc;
    QString m_path = documents::UntitledName;
    // The last text typed: the document's revision after it, where it ended, and whether it
    // went in as an edit block. And the revision after the last key that removed text or
    // broke a line.
    struct Typed {
        int revision = -1;
        int end = -1;
        bool block = false;
    } m_typed;
    int m_notInsertRevision = -1;
    // The last single removal of a character: the revision after it and where it left the
    // cursor.
    struct Removal {
        int revision = -1;
        int at = -1;
    } m_removal;
    void remove(QTextCursor& cursor, bool toTheLeft);
};

} // namespace pages
