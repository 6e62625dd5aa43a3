// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace platform
{

enum class Answer { Yes, No, Cancel };

// Folder: an existing folder is chosen, files are not shown.
enum class FileDialogKind { Open, Save, Folder };

// What a file dialog is asked to show, already in Qt's terms.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString nameFilter;    // Qt form: "desc (patterns);;desc (patterns)"
    QString initialPath;   // a full path, or a folder, or empty
    QString defaultSuffix; // added to a typed name without an extension
    bool confirmOverwrite = false;
};

// Every modal message box and file dialog of the program goes through one host. The program
// uses the real Qt dialogs; a test installs a scripted host, so no modal box ever opens there.
class DialogHost
{
public:
    virtual ~DialogHost() = default;
    // A message with an OK button only.
    virtual void message(QWidget* owner, const QString& text) = 0;
    // A question with Yes, No and Cancel.
    virtual Answer question(QWidget* owner, const QString& text) = 0;
    // A question with Yes and No only; No is the default. A host that shows no boxes may
    // answer it as any question.
    virtual Answer questionYesNo(QWidget* owner, const QString& text)
    {
        const Answer answer = question(owner, text);
        return answer == Answer::Yes ? Answer::Yes : Answer::No;
    }
    // The chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> fileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    // A modal dialog of the program's own, owned by its parent; returns when it is closed,
    // with its result.
    virtual int modal(QDialog& dialog) = 0;
};

// Icons and type names for the file dialogs from the names of files alone. Qt's own provider
// reads a file's contents to guess its type, and a file that blocks on reading (/proc/kmsg)
// would hang the dialog. Qt Widgets' provider, not the abstract one: where the desktop has no
// icon theme, its style's icons stand in for the computer, folders and files, which would
// otherwise be null and leave the dialog scaling null pixmaps.
class NameOnlyIconProvider final : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeType typeOfName(const QFileInfo& info) const;
    QMimeDatabase m_types;
};

DialogHost& dialogHost();
// Installs a host; nullptr puts the real dialogs back.
void setDialogHost(DialogHost* host);

// Message box: caption "Quillmere", the text, OK, no icon.
void MsgBox(QWidget* owner, const QString& text);
Answer AskYesNoCancel(QWidget* owner, const QString& text);
// Yes or No.
Answer AskYesNo(QWidget* owner, const QString& text);
int ShowModal(QDialog& dialog);

// Counts one of the program's modal boxes or dialogs as open while it lives; each of the
// functions above, and the file dialogs, hold one.
class ModalScope
{
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};
// Runs `then` on the event loop once no modal box or dialog of the program is open (soon,
// when none is), unless `context` is gone by then: a question must not open over a dialog.
void WhenNoModalOpen(QObject* context, std::function<void()> then);
bool ModalOpen();

} // namespace platform
