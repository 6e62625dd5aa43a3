// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/FileCommands.h"

#include "core/documents/RecentFiles.h"
#include "core/pages/Charset.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/CommonDialog.h"
#include "gui/platform/Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

namespace documents
{

namespace
{

// The file commands act on document windows only, not on a tool window's text box.
frmDocument* documentOf(QMdiSubWindow* child)
{
    return child ? qobject_cast<frmDocument*>(child->widget()) : nullptr;
}

// Reads the whole file, then decides; the window is made only after a good read. Returns the
// name it was read by, empty when none was made.
QString openPath(frame::MainFrame& main, const QString& dialogPath)
{
    QString path = dialogPath;
    DocumentRead read = ReadDocumentFile(path);
    if (read.result == ReadResult::Unreadable && path.contains(QChar::ReplacementCharacter) &&
        !platform::StampFile(path).known) {
        path = platform::NameBehindReplacement(path);
        if (path.isEmpty()) {
            platform::MsgBox(main.dialogOwner(), NameNotUtf8Message(dialogPath));
            return {};
        }
        read = ReadDocumentFile(path);
    }
    if (read.result == ReadResult::TooLarge)
        platform::MsgBox(main.dialogOwner(), TooLargeMessage);
    if (read.result != ReadResult::Read)
        return {};
    frmDocument* doc = CreateDocumentWindow(main, path, read.text);
    doc->page().format = read.format;
    doc->page().diskStamp = read.stamp;
    return path;
}

// Whether path names the file the document was read from or last saved to.
bool isOwnFile(const frmDocument* doc, const QString& path)
{
    if (!doc->page().diskStamp.known)
        return false;
    if (path == doc->page().path())
        return true;
    const platform::FileStamp now = platform::StampFile(path);
    return now.known && now.device == doc->page().diskStamp.device &&
           now.inode == doc->page().diskStamp.inode;
}

// False when the document's own file was changed by another program since it was read or
// saved and the user does not want it overwritten. A file that is gone is written again.
bool mayOverwrite(frame::MainFrame& main, frmDocument* doc, const QString& path)
{
    platform::FileStamp now;
    if (!isOwnFile(doc, path) || platform::CompareWithDisk(doc->page().diskStamp, path, &now) !=
                                     platform::DiskChange::Changed)
        return true;
    // This change is then told: the window's activation does not bring it up again.
    doc->page().toldStamp = now;
    return platform::AskYesNo(main.dialogOwner(), ChangedOnDiskQuestion(path)) ==
           platform::Answer::Yes;
}

bool writeChild(frame::MainFrame& main, frmDocument* doc, const QString& path)
{
    if (!mayOverwrite(main, doc, path))
        return false;
    platform::SaveReport report;
    if (!WriteDocumentFile(path, doc->page().text(), doc->page().format, &report)) {
        platform::MsgBox(main.dialogOwner(), SaveFailedMessage(path, report));
        return false;
    }
    doc->page().diskStamp = report.stamp;
    doc->page().toldStamp = {};
    doc->page().setModified(false);
    AddRecentFile(path);
    return true;
}

QString reasonText(platform::SaveError error)
{
    switch (error) {
    case platform::SaveError::None:
        break;
    case platform::SaveError::DiskFull:
        return QStringLiteral("ディスクの空き領域が足りません。");
    case platform::SaveError::NoPermission:
        return QStringLiteral("書き込む権限がありません。");
    case platform::SaveError::ReadOnlyFileSystem:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case platform::SaveError::NameTooLong:
        return QStringLiteral("ファイル名が長すぎます。");
    case platform::SaveError::NotRegularFile:
        return QStringLiteral("通常のファイルではありません。");
    case platform::SaveError::NoFolder:
        return QStringLiteral("保存先のフォルダーがありません。");
    case platform::SaveError::Other:
        return QStringLiteral("書き込み中にエラーが発生しました。");
    }
    return {};
}

// Reads the document's file again into its window, as a fresh page.
void reload(frame::MainFrame& main, frmDocument* doc)
{
    const DocumentRead read = ReadDocumentFile(doc->page().path());
    if (read.result == ReadResult::TooLarge)
        platform::MsgBox(main.dialogOwner(), TooLargeMessage);
    if (read.result != ReadResult::Read)
        return;
    TextArea(doc->txtText).initText(read.text);
    doc->page().format = read.format;
    doc->page().diskStamp = read.stamp;
    doc->page().toldStamp = {};
    doc->page().setModified(false);
}

QString encodingName(platform::PageEncoding encoding)
{
    return encoding == platform::PageEncoding::Utf8WithBom ? QStringLiteral("UTF-8 (BOM 付き)")
                                                           : pages::CharsetName(encoding);
}

frmDocument* activeDocument(frame::MainFrame& main)
{
    return documentOf(main.mdiArea()->activeSubWindow());
}

} // namespace

QString NameNotUtf8Message(const QString& path)
{
    return QStringLiteral("ファイル名が UTF-8 ではないため、開けません。\r\n") + path;
}

QString SaveFailedMessage(const QString& path, const platform::SaveReport& report)
{
    QString text = QStringLiteral("ファイルを保存できませんでした。\r\n") + path;
    QString reason = reasonText(report.error);
    // The page's own folder may be fine: the reason is then the backup folder's.
    if (!report.backupFolder.isEmpty()) {
        text += QStringLiteral("\r\n保存する前の内容を控えておくフォルダーに書き込めません。\r\n") +
                report.backupFolder;
        if (report.error == platform::SaveError::NoFolder)
            reason = QStringLiteral("フォルダーを作れません。");
    }
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    if (!report.keptBackup.isEmpty())
        text += QStringLiteral("\r\n元の内容を書き戻せませんでした。元の内容は次のファイルに"
                               "残っています。\r\n") +
                report.keptBackup;
    return text;
}

QString ChangedOnDiskQuestion(const QString& path)
{
    return QStringLiteral("「%1」は、読み込んだ後にほかのプログラムによって変更されています。"
                          "\r\n上書きしますか？")
        .arg(path);
}

QString ReloadQuestion(const QString& path)
{
    return QStringLiteral("「%1」はほかのプログラムによって変更されました。\r\n"
                          "再読み込みしますか？")
        .arg(path);
}

QString ChangedWhileEditedMessage(const QString& path)
{
    return QStringLiteral("「%1」はほかのプログラムによって変更されました。\r\n"
                          "編集中の内容はそのままです。上書き保存すると、ほかのプログラム"
                          "による変更は失われます。")
        .arg(path);
}

void CheckDiskChange(frame::MainFrame& main, frmDocument* doc)
{
    if (!doc->page().diskStamp.known)
        return;
    // Never a second modal box over an open one (a Save As dialog): asked once it has closed.
    if (platform::ModalOpen()) {
        platform::WhenNoModalOpen(doc, [&main, doc] {
            QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
            if (active && active->widget() == doc)
                CheckDiskChange(main, doc);
        });
        return;
    }
    const QString path = doc->page().path();
    platform::FileStamp now;
    switch (platform::CompareWithDisk(doc->page().diskStamp, path, &now)) {
    case platform::DiskChange::Gone: // saved again by the next Save-over: nothing to offer
        return;
    case platform::DiskChange::Same:
        // Only the change time moved, the bytes are the same: later checks need no hash.
        doc->page().diskStamp = now;
        return;
    case platform::DiskChange::Changed:
        break;
    }
    if (doc->page().toldStamp.known &&
        platform::CompareWithDisk(doc->page().toldStamp, path) == platform::DiskChange::Same)
        return;
    // Told once for each change, also while the question is still open.
    doc->page().toldStamp = now;
    const QPointer<frmDocument> alive(doc);
    if (!doc->page().isModified()) {
        if (platform::AskYesNo(main.dialogOwner(), ReloadQuestion(path)) == platform::Answer::Yes &&
            alive)
            reload(main, doc);
    } else {
        platform::MsgBox(main.dialogOwner(), ChangedWhileEditedMessage(path));
    }
}

void WatchDiskChanges(frame::MainFrame& main)
{
    // One watch for every window, not one for each: thousands of windows open at once would
    // each be told of every activation. Queued: the question waits until the activation
    // itself is over.
    auto checkActive = [&main] {
        if (frmDocument* doc = activeDocument(main))
            CheckDiskChange(main, doc);
    };
    QObject::connect(main.mdiArea(), &QMdiArea::subWindowActivated, main.mdiArea(), checkActive,
                     Qt::QueuedConnection);
    QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, main.mdiArea(),
        [checkActive](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkActive();
        },
        Qt::QueuedConnection);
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
    OpenFiles(main, {main.module().CurrentPath});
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
    doc->page().setPath(m.CurrentPath);
    return true;
}

bool SaveChildOver(frame::MainFrame& main, QMdiSubWindow* child)
{
    if (!child)
        return false;
    frmDocument* doc = documentOf(child);
    if (!doc)
        return false;
    Module1& m = main.module();
    m.CurrentPath = doc->page().path();
    if (doc->page().isUntitled())
        return SaveChildAs(main, child);
    return writeChild(main, doc, m.CurrentPath);
}

void Save(frame::MainFrame& main)
{
    SaveChildAs(main, main.ActiveChild());
}

void SaveOver(frame::MainFrame& main)
{
    SaveChildOver(main, main.ActiveChild());
}

QString RecentMissingMessage(const QString& path)
{
    return QStringLiteral("ファイルが見つかりません。\r\n") + path +
           QStringLiteral("\r\n最近使ったファイルの一覧から削除しました。");
}

void OpenFiles(frame::MainFrame& main, const QStringList& paths)
{
    QStringList opened;
    std::optional<frame::ActivationHeld> held;
    if (paths.size() > 1)
        held.emplace(main);
    for (const QString& path : paths) {
        main.module().CurrentPath = path;
        const QString read = openPath(main, path);
        if (!read.isEmpty())
            opened << read;
    }
    // Once for them all: thousands handed over at once must not write the settings each time.
    AddRecentFiles(opened);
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

const PageFormat* ActivePageFormat(frame::MainFrame& main)
{
    frmDocument* doc = activeDocument(main);
    return doc ? &doc->page().format : nullptr;
}

void ReadAgainAs(frame::MainFrame& main, platform::PageEncoding encoding)
{
    frmDocument* doc = activeDocument(main);
    if (!doc || doc->page().format.encoding == encoding)
        return;
    pages::PageModel& page = doc->page();
    // A page that was never a file has no bytes to read again: its next save takes the encoding.
    if (page.isUntitled()) {
        ConvertPage(main, encoding);
        return;
    }
    if (page.isModified() &&
        platform::AskYesNo(main.dialogOwner(),
                           QStringLiteral("変更を捨てて、ファイルを %1 で読み直しますか?\r\n")
                                   .arg(encodingName(encoding)) +
                               page.path()) != platform::Answer::Yes)
        return;
    const DocumentRead read = ReadDocumentFile(page.path(), encoding);
    if (read.result == ReadResult::TooLarge)
        platform::MsgBox(main.dialogOwner(), TooLargeMessage);
    if (read.result != ReadResult::Read) {
        if (read.result == ReadResult::Unreadable)
            platform::MsgBox(main.dialogOwner(),
                             QStringLiteral("ファイルを読み直せませんでした。\r\n") + page.path());
        return;
    }
    TextArea(doc->txtText).initText(read.text);
    page.format = read.format;
    page.diskStamp = read.stamp;
    page.toldStamp = {};
    page.setModified(false);
}

void ConvertPage(frame::MainFrame& main, platform::PageEncoding encoding)
{
    frmDocument* doc = activeDocument(main);
    if (!doc || doc->page().format.encoding == encoding)
        return;
    pages::PageModel& page = doc->page();
    const QString text = TextArea(doc->txtText).text();
    const QStringList missing = pages::UnencodableCharacters(text, encoding);
    if (!missing.isEmpty()) {
        constexpr qsizetype Shown = 40;
        QString list = missing.mid(0, Shown).join(u' ');
        if (missing.size() > Shown)
            list += QStringLiteral(" ほか %1 文字").arg(missing.size() - Shown);
        const QString question =
            QStringLiteral("次の文字は %1 で表せないため、&#N; の形で保存されます。\r\n%2\r\n\r\n"
                           "%1 に変換しますか?")
                .arg(encodingName(encoding), list);
        if (platform::AskYesNo(main.dialogOwner(), question) != platform::Answer::Yes)
            return;
    }
    const QString declared = pages::DeclareCharset(text, pages::CharsetName(encoding));
    if (declared != text)
        TextArea(doc->txtText).setText(declared);
    page.format.encoding = encoding;
    page.format.codeChoices.clear();
    if (encoding == platform::PageEncoding::Cp932)
        page.format.lfLineEnds = false;
    page.setModified(true);
}

void SetLineEnds(frame::MainFrame& main, bool lf)
{
    frmDocument* doc = activeDocument(main);
    if (!doc || doc->page().format.lfLineEnds == lf ||
        (lf && doc->page().format.encoding == platform::PageEncoding::Cp932))
        return;
    doc->page().format.lfLineEnds = lf;
    doc->page().setModified(true);
}

} // namespace documents
