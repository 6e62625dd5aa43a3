// SPDX-License-Identifier: GPL-3.0-or-later
#include "documents/FileCommands.h"

#include "documents/DocumentFile.h"
#include "documents/RecentFiles.h"
#include "documents/TextArea.h"
#include "documents/frmDocument.h"
#include "frame/MainFrame.h"
#include "frame/Module1.h"
#include "platform/CommonDialog.h"
#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QMdiSubWindow>

namespace documents
{

namespace
{

// The file commands act on document windows only, not on a tool window's text box.
frmDocument* documentOf(QMdiSubWindow* child)
{
    return child ? qobject_cast<frmDocument*>(child->widget()) : nullptr;
}

// Reads the whole file, then decides; the window is made only after a good read.
void openPath(frame::MainFrame& main, const QString& path)
{
    const DocumentRead read = ReadDocumentFile(path);
    if (read.result == ReadResult::TooLarge)
        platform::MsgBox(main.dialogOwner(), TooLargeMessage);
    if (read.result != ReadResult::Read)
        return;
    CreateDocumentWindow(main, path, read.text)->pageFormat = read.format;
    AddRecentFile(path);
}

bool writeChild(frame::MainFrame& main, frmDocument* doc, const QString& path)
{
    if (!WriteDocumentFile(path, TextArea(doc->txtText).text(), doc->pageFormat)) {
        platform::MsgBox(main.dialogOwner(), SaveFailedMessage(path));
        return false;
    }
    doc->txtText->document()->setModified(false);
    AddRecentFile(path);
    return true;
}

} // namespace

QString SaveFailedMessage(const QString& path)
{
    return QStringLiteral("ファイルを保存できませんでした。\r\n") + path;
}

void Open(frame::MainFrame& main)
{
    platform::CommonDialog& dialog = main.dlgCommonDialog();
    dialog.Filter = DocumentFilter;
    if (!dialog.ShowOpen(main.dialogOwner()))
        return;
    main.module().CurrentPath = dialog.FileName;
    if (main.module().CurrentPath.isEmpty())
        return;
    openPath(main, main.module().CurrentPath);
}

bool SaveChildAs(frame::MainFrame& main, QMdiSubWindow* child)
{
    platform::CommonDialog& dialog = main.dlgCommonDialog();
    dialog.Flags = platform::CommonDialog::cdlOFNOverwritePrompt;
    dialog.Filter = DocumentFilter;
    if (!dialog.ShowSave(main.dialogOwner()))
        return false;
    Module1& m = main.module();
    m.CurrentPath = dialog.FileName;
    frmDocument* doc = documentOf(child);
    if (!doc || !writeChild(main, doc, m.CurrentPath))
        return false;
    doc->setWindowTitle(m.CurrentPath);
    return true;
}

bool SaveChildOver(frame::MainFrame& main, QMdiSubWindow* child)
{
    if (!child)
        return false;
    Module1& m = main.module();
    m.CurrentPath = child->windowTitle();
    if (m.CurrentPath == UntitledName)
        return SaveChildAs(main, child);
    frmDocument* doc = documentOf(child);
    return doc && writeChild(main, doc, m.CurrentPath);
}

void Save(frame::MainFrame& main)
{
    SaveChildAs(main, main.ActiveChild());
}

void SaveOver(frame::MainFrame& main)
{
    SaveChildOver(main, main.ActiveChild());
}

void OpenStartupFile(frame::MainFrame& main, const QString& path)
{
    openPath(main, path);
}

QString RecentMissingMessage(const QString& path)
{
    return QStringLiteral("ファイルが見つかりません。\r\n") + path +
           QStringLiteral("\r\n最近使ったファイルの一覧から削除しました。");
}

void OpenFiles(frame::MainFrame& main, const QStringList& paths)
{
    for (const QString& path : paths) {
        main.module().CurrentPath = path;
        openPath(main, path);
    }
}

void OpenRecentFile(frame::MainFrame& main, const QString& path)
{
    // A name that is there but cannot be read (a folder now, no permission) stays listed.
    if (!QFileInfo::exists(path)) {
        platform::MsgBox(main.dialogOwner(), RecentMissingMessage(path));
        RemoveRecentFile(path);
        return;
    }
    OpenFiles(main, {path});
}

} // namespace documents
