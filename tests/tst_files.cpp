// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/app/CommandLine.h"
#include "core/markup/Templates.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/AppTitle.h"
#include "core/platform/Settings.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/view/DocumentTextEdit.h"
#include "text/pages/OpenPages.h"
#include "text/pages/PageModel.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::Answer;

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void openShowsFileInNewWindow();
    void openSizeLimit_data();
    void openSizeLimit();
    void openCancelledOrUnreadable_data();
    void openCancelledOrUnreadable();
    void dialogSettingsCarryOver();

    void saveWritesAndRenames();
    void saveOverWritesWithoutAsking();
    void saveOverUntitledAsksForName();
    void saveWithoutDocumentWritesNothing_data();
    void saveWithoutDocumentWritesNothing();
    void failedSaveTellsAndKeepsCaption_data();
    void failedSaveTellsAndKeepsCaption();
    void changedOnDiskAsksBeforeSaving_data();
    void changedOnDiskAsksBeforeSaving();
    void activationOffersReload_data();
    void activationOffersReload();
    void changeToldOnceTheDialogHasClosed();
    void openAndSaveGivesSameBytes();
    void editJoinsKeptByteWithNextLine();
    void utf8PageKeepsItsBytes();

    void startupFile_data();
    void startupFile();
    void badFilesOpenNothing_data();
    void badFilesOpenNothing();
    void nameNotUtf8_data();
    void nameNotUtf8();
    void nameNotUtf8Refused_data();
    void nameNotUtf8Refused();
    void dialogNameWithoutItsFile();
    void encodingMenuShowsThePage_data();
    void encodingMenuShowsThePage();
    void encodingChosenReadsTheFileAgain();
    void convertWritesTheEncodingAndDeclaresIt_data();
    void convertWritesTheEncodingAndDeclaresIt();
    void lineEndsChosenForTheNextSave();
    void fileDialogTypesFromNamesOnly();

    void fileDialogIconsNeverNull_data();
    void fileDialogIconsNeverNull();

    void openPagesAreListedAndAnnounced();

    void closeChangedDocumentAsks_data();
    void closeChangedDocumentAsks();
    void exitStopsOnCancel();
    void untouchedWindowsCloseWithoutQuestion();
};

namespace
{

QTemporaryDir* g_dir = nullptr;

QString tempPath(const QString& name)
{
    return g_dir->filePath(name);
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TextArea activeArea(MainFixture& f)
{
    return TextArea(f.activeEdit());
}

// Ends the test program when what it guards does not return in time: a blocked open() must
// fail the test, not hang it.
class HangGuard
{
public:
    explicit HangGuard(unsigned seconds)
    {
        std::signal(SIGALRM, &HangGuard::hung);
        alarm(seconds);
    }
    ~HangGuard()
    {
        alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }

private:
    static void hung(int)
    {
        const char message[] = "FAIL: opening a bad file did not return\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(2);
    }
};

} // namespace

void TestFiles::init()
{
    static QTemporaryDir dir;
    g_dir = &dir;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    clearSettings();
}

void TestFiles::openShowsFileInNewWindow()
{
    // "日本" in code page 932, CR LF and a line without its line end.
    const QString path = writeFile(QStringLiteral("開く file.htm"), "\x93\xfa\x96\x7b\r\nabc");
    MainFixture f;
    dialogs().chooseFile(path);
    f.trigger("mnuFileOpen");
    QCOMPARE(f.children().size(), 2);
    QCOMPARE(f.activeChild()->windowTitle(), path);
    QCOMPARE(activeArea(f).text(), QStringLiteral("日本\r\nabc\r\n"));
    QCOMPARE(activeArea(f).selStart(), 0);
    QCOMPARE(f.module.CurrentPath, path);
    QVERIFY(!f.activeEdit()->document()->isModified());
    // The same file again: a second window with the same caption.
    dialogs().chooseFile(path);
    f.trigger("mnuFileOpen");
    QCOMPARE(f.children().size(), 3);
    QCOMPARE(f.children()[1]->windowTitle(), f.children()[2]->windowTitle());
}

void TestFiles::openSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("opens");
    QTest::newRow("exactly 120,000 bytes") << 120000 << true;
    QTest::newRow("120,001 bytes") << 120001 << false;
    QTest::newRow("empty") << 0 << true;
}

void TestFiles::openSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, opens);
    const QString path = writeFile(QStringLiteral("big.htm"), QByteArray(size, 'a'));
    MainFixture f(QStringLiteral("none"));
    dialogs().chooseFile(path);
    if (!opens)
        dialogs().expectMessage();
    f.trigger("mnuFileOpen");
    QCOMPARE(f.children().size(), opens ? 1 : 0);
    QCOMPARE(f.module.CurrentPath, path);
    if (opens) {
        QCOMPARE(activeArea(f).text().size(), size ? size + 2 : 0);
        QCOMPARE(f.activeChild()->windowTitle(), path);
    } else {
        QCOMPARE(dialogs().messages(),
                 QStringList{QStringLiteral("ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あるため、開けません!")});
    }
}

void TestFiles::openCancelledOrUnreadable_data()
{
    QTest::addColumn<QString>("choice"); // empty: cancel
    QTest::addColumn<QString>("pathAfter");
    QTest::newRow("cancelled") << QString() << QStringLiteral("before");
    QTest::newRow("vanished before the read")
        << QStringLiteral("gone.htm") << QStringLiteral("gone.htm");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("folder");
}

void TestFiles::openCancelledOrUnreadable()
{
    QFETCH(QString, choice);
    QFETCH(QString, pathAfter);
    QDir(g_dir->path()).mkdir(QStringLiteral("folder"));
    MainFixture f(QStringLiteral("none"));
    f.module.CurrentPath = QStringLiteral("before");
    if (choice.isEmpty())
        dialogs().cancelFile();
    else
        dialogs().chooseFile(tempPath(choice));
    f.trigger("mnuFileOpen");
    QCOMPARE(f.children().size(), 0);
    QCOMPARE(f.module.CurrentPath, choice.isEmpty() ? pathAfter : tempPath(pathAfter));
    QVERIFY(dialogs().messages().isEmpty());
}

void TestFiles::dialogSettingsCarryOver()
{
    const QString first = writeFile(QStringLiteral("first.htm"), "x");
    MainFixture f;
    dialogs().chooseFile(first);
    f.trigger("mnuFileOpen");
    dialogs().cancelFile();
    f.trigger("mnuFileSave");
    dialogs().cancelFile();
    f.trigger("mnuFileOpen");
    const QList<ScriptedDialogs::Shown>& shown = dialogs().shown;
    QCOMPARE(shown.size(), 3);
    const platform::FileDialogRequest& open = shown[0].request;
    QCOMPARE(open.kind, platform::FileDialogKind::Open);
    QCOMPARE(open.nameFilter, QStringLiteral("HTMLﾌｧｲﾙ (.htm) (*.htm*);;すべてのﾌｧｲﾙ (*.*) (*)"));
    QCOMPARE(open.defaultSuffix, QStringLiteral("htm"));
    QVERIFY(!open.confirmOverwrite);
    QCOMPARE(shown[1].request.kind, platform::FileDialogKind::Save);
    QCOMPARE(shown[1].request.initialPath, first); // the last chosen name is offered again
    QVERIFY(shown[1].request.confirmOverwrite);
    QVERIFY(shown[2].request.confirmOverwrite); // the overwrite question stays set
}

void TestFiles::saveWritesAndRenames()
{
    MainFixture f;
    const QString path = tempPath(QStringLiteral("新しい ページ.htm"));
    dialogs().chooseFile(path);
    f.trigger("mnuFileSave");
    QCOMPARE(f.activeChild()->windowTitle(), path);
    QCOMPARE(f.module.CurrentPath, path);
    const QByteArray bytes = readBytes(path);
    QCOMPARE(bytes.size(), 129);
    QVERIFY(bytes.endsWith("</HTML>\r\n"));
    // Save always asks, even for a window that has a name.
    dialogs().cancelFile();
    f.main->tbToolBar_ButtonClick(QStringLiteral("Save"));
    QCOMPARE(f.activeChild()->windowTitle(), path);
}

void TestFiles::saveOverWritesWithoutAsking()
{
    const QString path = writeFile(QStringLiteral("page.htm"), "abc\r\n");
    MainFixture f(path);
    QCOMPARE(f.activeChild()->windowTitle(), path);
    TextArea area = activeArea(f);
    area.setSelStart(3);
    area.setSelectedText(QStringLiteral("表"));
    f.module.CurrentPath = QStringLiteral("elsewhere");
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), QByteArray("abc\x95\x5c\r\n"));
    QCOMPARE(f.module.CurrentPath, path);
    QCOMPARE(f.activeChild()->windowTitle(), path);
    QVERIFY(!f.activeEdit()->document()->isModified());
}

void TestFiles::saveOverUntitledAsksForName()
{
    MainFixture f;
    dialogs().cancelFile();
    f.trigger("mnuFileSaveOver");
    QCOMPARE(f.activeChild()->windowTitle(), QStringLiteral("新規作成.htm"));
    QCOMPARE(f.module.CurrentPath, QStringLiteral("新規作成.htm"));
    QVERIFY(QDir(g_dir->path()).isEmpty());
    const QString path = tempPath(QStringLiteral("named.htm"));
    dialogs().chooseFile(path);
    f.trigger("mnuFileSaveOver");
    QCOMPARE(f.activeChild()->windowTitle(), path);
    QCOMPARE(readBytes(path).size(), 129);
}

void TestFiles::saveWithoutDocumentWritesNothing_data()
{
    QTest::addColumn<QString>("child"); // empty: none
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("save, colour mixer")
        << QStringLiteral("色の調合") << QByteArray("mnuFileSave") << true;
    QTest::newRow("save, no child") << QString() << QByteArray("mnuFileSave") << true;
    QTest::newRow("save over, colour mixer")
        << QStringLiteral("色の調合") << QByteArray("mnuFileSaveOver") << false;
    QTest::newRow("save over, no child") << QString() << QByteArray("mnuFileSaveOver") << false;
}

void TestFiles::saveWithoutDocumentWritesNothing()
{
    QFETCH(QString, child);
    QFETCH(QByteArray, action);
    QFETCH(bool, dialog);
    MainFixture f(QStringLiteral("none"));
    if (!child.isEmpty())
        addToolChild(*f.main, child, true);
    if (dialog)
        dialogs().chooseFile(tempPath(QStringLiteral("out.htm")));
    f.trigger(action.constData());
    QVERIFY(QDir(g_dir->path()).isEmpty());
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("色の調合"))));
    if (!child.isEmpty())
        QCOMPARE(f.activeChild()->windowTitle(), child);
}

void TestFiles::failedSaveTellsAndKeepsCaption_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("target is a folder")
        << QStringLiteral("folder") << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("path through a file")
        << QStringLiteral("plain.txt/x.htm") << QStringLiteral("保存先のフォルダーがありません。");
    QTest::newRow("missing folder")
        << QStringLiteral("missing/x.htm") << QStringLiteral("保存先のフォルダーがありません。");
    // Read-only for every user, root included.
    QTest::newRow("no write permission bit")
        << QStringLiteral("read-only.htm") << QStringLiteral("書き込む権限がありません。");
    QTest::newRow("name past the limit") << QString(86, QChar(u'長')) + QStringLiteral(".htm")
                                         << QStringLiteral("ファイル名が長すぎます。");
}

void TestFiles::failedSaveTellsAndKeepsCaption()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QDir(g_dir->path()).mkdir(QStringLiteral("folder"));
    writeFile(QStringLiteral("folder/inside.htm"), "old");
    writeFile(QStringLiteral("plain.txt"), "old");
    const QString readOnly = writeFile(QStringLiteral("read-only.htm"), "old");
    QVERIFY(
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString path = tempPath(target);
    MainFixture f;
    activeArea(f).setSelectedText(QStringLiteral("x"));
    dialogs().chooseFile(path);
    dialogs().expectMessage();
    f.trigger("mnuFileSave");
    QCOMPARE(dialogs().messages(),
             QStringList{QStringLiteral("ファイルを保存できませんでした。\r\n") + path +
                         QStringLiteral("\r\n") + reason});
    QCOMPARE(f.activeChild()->windowTitle(), QStringLiteral("新規作成.htm"));
    QCOMPARE(f.module.CurrentPath, path);
    QVERIFY(f.activeEdit()->document()->isModified());
    QCOMPARE(readBytes(tempPath(QStringLiteral("plain.txt"))), QByteArray("old"));
    QCOMPARE(readBytes(tempPath(QStringLiteral("folder/inside.htm"))), QByteArray("old"));
    QCOMPARE(readBytes(readOnly), QByteArray("old"));
    struct stat st;
    QCOMPARE(stat(QFile::encodeName(readOnly).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0444u);

    // Save-over onto a name that has since become a folder fails the same way.
    QDir(g_dir->path()).mkdir(QStringLiteral("was a file.htm"));
    qobject_cast<frmDocument*>(f.activeChild()->widget())
        ->page()
        .setPath(tempPath(QStringLiteral("was a file.htm")));
    dialogs().expectMessage();
    f.trigger("mnuFileSaveOver");
    QCOMPARE(dialogs().messages().size(), 2);
    QVERIFY(QFileInfo(tempPath(QStringLiteral("was a file.htm"))).isDir());
}

void TestFiles::changedOnDiskAsksBeforeSaving_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::newRow("untouched: Save-over writes") << "none" << QByteArray("mnuFileSaveOver") << -1;
    QTest::newRow("replaced, Save-over, No keeps the other bytes")
        << "replace" << QByteArray("mnuFileSaveOver") << int(Answer::No);
    QTest::newRow("replaced, Save-over, Yes overwrites")
        << "replace" << QByteArray("mnuFileSaveOver") << int(Answer::Yes);
    QTest::newRow("rewritten, Save As onto the same file, No")
        << "rewrite" << QByteArray("mnuFileSave") << int(Answer::No);
    QTest::newRow("rewritten, Save As onto the same file, Yes")
        << "rewrite" << QByteArray("mnuFileSave") << int(Answer::Yes);
    // The same file under another name is still the file that was read.
    QTest::newRow("rewritten, Save As onto a hard link of the file, No")
        << "rewrite, link" << QByteArray("mnuFileSave") << int(Answer::No);
    QTest::newRow("rewritten, Save As onto a hard link of the file, Yes")
        << "rewrite, link" << QByteArray("mnuFileSave") << int(Answer::Yes);
    QTest::newRow("deleted: saved again without a word")
        << "delete" << QByteArray("mnuFileSaveOver") << -1;
}

void TestFiles::changedOnDiskAsksBeforeSaving()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, command);
    QFETCH(int, answer);
    const QString path = writeFile(QStringLiteral("page.htm"), "abc\r\n");
    MainFixture f(path);
    activeArea(f).setSelectedText(QStringLiteral("x"));
    const QByteArray other("other program\r\n");
    if (change == QLatin1String("replace")) {
        const QString elsewhere = writeFile(QStringLiteral("other.htm"), other);
        QVERIFY(QFile::remove(path) && QFile::rename(elsewhere, path));
    } else if (change.startsWith(QLatin1String("rewrite"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    }
    QString saveAt = path;
    if (change.endsWith(QLatin1String(", link"))) {
        saveAt = QFileInfo(path).absolutePath() + QStringLiteral("/twin.htm");
        QVERIFY(QFile::remove(saveAt) || !QFileInfo::exists(saveAt));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(saveAt).constData()),
                 0);
    }
    if (command == "mnuFileSave")
        dialogs().chooseFile(saveAt);
    if (answer >= 0)
        dialogs().answerQuestion(Answer(answer));
    f.trigger(command.constData());

    const bool written = answer != int(Answer::No);
    QCOMPARE(readBytes(path), written ? QByteArray("xabc\r\n") : other);
    QCOMPARE(f.activeEdit()->document()->isModified(), !written);
    QCOMPARE(dialogs().pending(), 0);
    if (answer >= 0) {
        QCOMPARE(dialogs().shown.last().text,
                 QStringLiteral("「%1」は、読み込んだ後にほかのプログラムによって変更されています。"
                                "\r\n上書きしますか？")
                     .arg(saveAt));
    }
    // Once written, the file is ours again: the next Save-over asks nothing.
    if (written) {
        activeArea(f).setSelectedText(QStringLiteral("y"));
        f.trigger("mnuFileSaveOver");
        QCOMPARE(readBytes(saveAt), QByteArray("xyabc\r\n"));
    }
}

void TestFiles::activationOffersReload_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer"); // for an unedited page
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("unedited, Yes reads it again") << false << int(Answer::Yes) << "new\r\n";
    QTest::newRow("unedited, No keeps the text") << false << int(Answer::No) << "old\r\n";
    QTest::newRow("edited: told once, text kept") << true << -1 << "xold\r\n";
}

void TestFiles::activationOffersReload()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(QString, textAfter);
    const QString path = writeFile(QStringLiteral("page.htm"), "old\r\n");
    MainFixture f(path);
    f.showActive();
    QMdiSubWindow* page = f.activeChild();
    if (edited)
        activeArea(f).setSelectedText(QStringLiteral("x"));
    frmDocument* other = f.newDocument(QStringLiteral("other"));
    QCoreApplication::processEvents();
    writeFile(QStringLiteral("page.htm"), "new\r\n");

    if (edited)
        dialogs().expectMessage();
    else
        dialogs().answerQuestion(Answer(answer));
    f.main->mdiArea()->setActiveSubWindow(page);
    QTRY_COMPARE(dialogs().pending(), 0);
    QCOMPARE(activeArea(f).text(), textAfter);
    QCOMPARE(f.activeEdit()->document()->isModified(), edited);
    const QString said = dialogs().shown.last().text;
    QVERIFY2(said.startsWith(
                 QStringLiteral("「%1」はほかのプログラムによって変更されました。").arg(path)),
             qPrintable(said));

    // The same change is not brought up again.
    const qsizetype shown = dialogs().shown.size();
    f.main->mdiArea()->setActiveSubWindow(documents::ChildWindowOf(other));
    f.main->mdiArea()->setActiveSubWindow(page);
    QCoreApplication::processEvents();
    QCOMPARE(dialogs().shown.size(), shown);
}

void TestFiles::changeToldOnceTheDialogHasClosed()
{
    const QString path = writeFile(QStringLiteral("page.htm"), "old\r\n");
    MainFixture f(path);
    f.showActive();
    auto* doc = qobject_cast<frmDocument*>(f.activeChild()->widget());
    activeArea(f).setSelectedText(QStringLiteral("x"));
    // Another program changes the page while the Save As dialog is open, and the window is
    // activated again: no box opens over the dialog.
    dialogs().cancelFileAfter([&] {
        writeFile(QStringLiteral("page.htm"), "new\r\n");
        documents::CheckDiskChange(*f.main, doc);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs().shown.size(), 1);
    });
    dialogs().expectMessage();
    f.trigger("mnuFileSave");
    // Told once it has closed.
    QTRY_COMPARE(dialogs().pending(), 0);
    QCOMPARE(dialogs().shown.size(), 2);
    QVERIFY(dialogs().shown.last().kind == ScriptedDialogs::Shown::Message);
    QVERIFY(dialogs().shown.last().text.startsWith(
        QStringLiteral("「%1」はほかのプログラムによって変更されました。").arg(path)));
    QCOMPARE(activeArea(f).text(), QStringLiteral("xold\r\n"));
}

void TestFiles::openAndSaveGivesSameBytes()
{
    // Japanese with a 0x5C trail byte, NEC and IBM extensions, half-width kana, a lone LF,
    // undecodable bytes and NUL.
    const QByteArray bytes("\x83\x5c\x95\x5c\r\n\x87\x40\xfa\x40\xb1\r\na\nb\x80\xfd\x00z\r\n", 22);
    const QString path = writeFile(QStringLiteral("mixed.htm"), bytes);
    MainFixture f(path);
    QCOMPARE(f.children().size(), 1);
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), bytes);
}

void TestFiles::editJoinsKeptByteWithNextLine()
{
    // An undecodable lead byte, then a line "A": deleting the line end puts A right after it.
    const QString path = writeFile(QStringLiteral("kept.htm"), "\x81\r\nA\r\n");
    MainFixture f(path);
    f.showActive();
    QTest::keyClick(f.activeEdit(), Qt::Key_End);
    QTest::keyClick(f.activeEdit(), Qt::Key_Delete);
    f.trigger("mnuFileSaveOver");
    // The user's A stays A; the kept byte is written as the character a browser shows for it.
    QCOMPARE(readBytes(path), QByteArray("&#65533;A\r\n"));
}

void TestFiles::utf8PageKeepsItsBytes()
{
    const QByteArray page = QStringLiteral("<P>日本語のページ</P>\n<P>ｱ①</P>\n").toUtf8();
    const QString path = writeFile(QStringLiteral("utf8.htm"), page);
    MainFixture f(path);
    QCOMPARE(activeArea(f).text(), QStringLiteral("<P>日本語のページ</P>\r\n<P>ｱ①</P>\r\n"));
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), page);

    // A line typed at the top is written with the page's LF, in UTF-8.
    f.showActive();
    typeText(f.activeEdit(), QStringLiteral("見出し"));
    QTest::keyClick(f.activeEdit(), Qt::Key_Return);
    f.trigger("mnuFileSaveOver");
    const QByteArray typed = QStringLiteral("見出し\n").toUtf8() + page;
    QCOMPARE(readBytes(path), typed);

    // Saved under another name it stays UTF-8; a new page is code page 932.
    const QString other = tempPath(QStringLiteral("other.htm"));
    dialogs().chooseFile(other);
    f.trigger("mnuFileSave");
    QCOMPARE(readBytes(other), typed);
    f.trigger("mnuFileNew");
    activeArea(f).setSelectedText(QStringLiteral("日本"));
    const QString fresh = tempPath(QStringLiteral("new.htm"));
    dialogs().chooseFile(fresh);
    f.trigger("mnuFileSave");
    QVERIFY(readBytes(fresh).startsWith("\x93\xfa\x96\x7b<HTML>"));
}

void TestFiles::startupFile_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("message");
    const QString plain = QStringLiteral("start up.htm");
    QTest::newRow("bare full path") << plain << 1 << false;
    QTest::newRow("quotes inside the name") << QStringLiteral("say \"hi\".htm") << 1 << false;
    QTest::newRow("quoted path") << QStringLiteral("\"%1\"").arg(plain) << 0 << false;
    QTest::newRow("missing file") << QStringLiteral("nothing here.htm") << 0 << false;
    QTest::newRow("too large") << QStringLiteral("huge.htm") << 0 << true;
}

void TestFiles::startupFile()
{
    QFETCH(QString, commandLine);
    QFETCH(int, windows);
    QFETCH(bool, message);
    writeFile(QStringLiteral("start up.htm"), "<HTML>\r\n");
    writeFile(QStringLiteral("say \"hi\".htm"), "<HTML>\r\n");
    writeFile(QStringLiteral("huge.htm"), QByteArray(120001, ' '));
    QString line = commandLine;
    if (line.startsWith(QLatin1Char('"')))
        line = QLatin1Char('"') + tempPath(line.mid(1));
    else
        line = tempPath(line);
    if (message)
        dialogs().expectMessage();
    MainFixture f(line);
    // A quoted path is a name relative to the working folder, quotes and all.
    QCOMPARE(f.module.CurrentPath, AbsoluteFileName(line));
    QCOMPARE(f.children().size(), windows);
    if (windows) {
        QCOMPARE(f.activeChild()->windowTitle(), line);
        QCOMPARE(activeArea(f).text(), QStringLiteral("<HTML>\r\n"));
    }
}

void TestFiles::badFilesOpenNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("message");
    QTest::newRow("FIFO without a writer") << QStringLiteral("fifo") << 0 << false;
    QTest::newRow("FIFO with a writer and 300,000 bytes")
        << QStringLiteral("fifo with writer") << 0 << false;
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << 0 << false;
    QTest::newRow("/dev/urandom") << QStringLiteral("/dev/urandom") << 0 << false;
    // A size of 0 and more than the limit to read: the check and the read are one.
    QTest::newRow("says 0 bytes, holds more than the limit")
        << QStringLiteral("environ") << 0 << true;
    QTest::newRow("/proc/self/status opens with its text")
        << QStringLiteral("/proc/self/status") << 1 << false;
    QTest::newRow("a folder") << QStringLiteral("folder") << 0 << false;
    QTest::newRow("a symbolic link loop") << QStringLiteral("loop") << 0 << false;
}

void TestFiles::badFilesOpenNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, windows);
    QFETCH(bool, message);

    QString path = kind;
    int writer = -1;
    QProcess holder;
    if (kind.startsWith(QLatin1String("fifo"))) {
        path = tempPath(QStringLiteral("pipe.htm"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == QLatin1String("fifo with writer")) {
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0);
            const QByteArray bytes(300000, 'a');
            QVERIFY(write(writer, bytes.constData(), size_t(bytes.size())) > 0);
        }
    } else if (kind == QLatin1String("environ")) {
        // Another process's environment: a /proc file whose size says 0.
        QProcessEnvironment env;
        env.insert(QStringLiteral("A"), QString(70000, u'a'));
        env.insert(QStringLiteral("B"), QString(70000, u'b'));
        holder.setProcessEnvironment(env);
        holder.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
        path = QStringLiteral("/proc/%1/environ").arg(holder.processId());
        QCOMPARE(QFileInfo(path).size(), 0);
    } else if (kind == QLatin1String("folder")) {
        path = tempPath(QStringLiteral("folder.htm"));
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("loop")) {
        path = tempPath(QStringLiteral("loop.htm"));
        QVERIFY(QFile::link(path, path));
    }

    {
        HangGuard guard(20);
        // Open.
        MainFixture f(QStringLiteral("none"));
        dialogs().chooseFile(path);
        if (message)
            dialogs().expectMessage();
        f.trigger("mnuFileOpen");
        QCOMPARE(f.children().size(), windows);
        QCOMPARE(dialogs().messages().size(), message ? 1 : 0);
        dialogs().reset();
        // The start-up file: the main window comes up whatever the file is.
        if (message)
            dialogs().expectMessage();
        MainFixture g(path);
        QCOMPARE(g.children().size(), windows);
        QCOMPARE(dialogs().messages().size(), message ? 1 : 0);
        if (windows)
            QVERIFY(activeArea(g).text().startsWith(QLatin1String("Name:")));
    }
    if (writer >= 0)
        ::close(writer);
    if (holder.state() != QProcess::NotRunning) {
        holder.kill();
        holder.waitForFinished();
    }
}

void TestFiles::nameNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("fromDialog"); // as Qt's file dialog names it, U+FFFD for bad bytes

    QTest::newRow("日本 in EUC-JP, command line") << QByteArray("\xc6\xfc\xcb\xdc.htm") << false;
    QTest::newRow("日本 in code page 932, command line")
        << QByteArray("\x93\xfa\x96\x7b.htm") << false;
    QTest::newRow("UTF-8 and one bad byte, command line")
        << QByteArray("\xe6\x97\xa5\xff\xe6\x9c\xac.htm") << false;
    QTest::newRow("UTF-8 cut short, command line") << QByteArray("\xe6\x97.htm") << false;
    QTest::newRow("日本 in EUC-JP, file dialog") << QByteArray("\xc6\xfc\xcb\xdc.htm") << true;
    QTest::newRow("UTF-8 and one bad byte, file dialog")
        << QByteArray("\xe6\x97\xa5\xff\xe6\x9c\xac.htm") << true;
}

void TestFiles::nameNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, fromDialog);
    // The real file; from the command line, beside the one named by the text Qt would make of
    // the name (from the dialog, such a file would be the one chosen).
    const QByteArray folder = QFile::encodeName(g_dir->path());
    const QByteArray real = folder + '/' + name;
    const QString lossy = tempPath(QString::fromUtf8(name));
    if (!fromDialog)
        writeFile(QString::fromUtf8(name), "twin\r\n");
    const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(write(fd, "real\r\n", 6), 6);
    ::close(fd);

    // Decoded with its bad bytes kept, the name encodes back to the same bytes.
    const QString kept = platform::DecodeFileName(real);
    QCOMPARE(platform::EncodeFileName(kept).value_or(QByteArray()), real);
    std::optional<MainFixture> f;
    if (fromDialog) {
        f.emplace(QStringLiteral("none"));
        dialogs().chooseFile(lossy);
        f->trigger("mnuFileOpen");
    } else {
        const QString commandLine = ParseCommandLine({"quillmere", real}, false).files.value(0);
        QCOMPARE(commandLine, kept);
        f.emplace(commandLine);
    }
    QCOMPARE(f->children().size(), 1);
    QCOMPARE(f->activeChild()->windowTitle(), kept);
    QCOMPARE(activeArea(*f).text(), QStringLiteral("real\r\n"));
    QVERIFY(dialogs().messages().isEmpty());

    // Save-over writes that file, never the other one; Qt cannot name it, the system reads it.
    activeArea(*f).setSelectedText(QStringLiteral("日本"));
    f->trigger("mnuFileSaveOver");
    QVERIFY(dialogs().messages().isEmpty());
    const int in = ::open(real.constData(), O_RDONLY);
    QVERIFY(in >= 0);
    char buffer[64];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    ::close(in);
    QCOMPARE(QByteArray(buffer, int(n)), QByteArray("\x93\xfa\x96\x7breal\r\n"));
    QCOMPARE(QFileInfo::exists(lossy), !fromDialog);
    if (!fromDialog)
        QCOMPARE(readBytes(lossy), QByteArray("twin\r\n"));
    // Qt cannot name it to remove it with the folder.
    QCOMPARE(::unlink(real.constData()), 0);
}

void TestFiles::nameNotUtf8Refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a lone surrogate that is no kept byte")
        << QStringLiteral("/tmp/a") + QChar(0xd800) + QStringLiteral(".htm");
    QTest::newRow("kept C3 A9 that would read as é")
        << QStringLiteral("/tmp/") + QChar(0xdcc3) + QChar(0xdca9) + QStringLiteral(".htm");
    QTest::newRow("a NUL") << QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral(".htm");
}

void TestFiles::nameNotUtf8Refused()
{
    QFETCH(QString, name);
    QVERIFY(!platform::EncodeFileName(name));
}

void TestFiles::dialogNameWithoutItsFile()
{
    // U+FFFD where no file of the folder has bytes that are not UTF-8: said, not silent.
    MainFixture f(QStringLiteral("none"));
    dialogs().chooseFile(tempPath(QStringLiteral("\uFFFD\uFFFD.htm")));
    dialogs().expectMessage();
    f.trigger("mnuFileOpen");
    QCOMPARE(f.children().size(), 0);
    QCOMPARE(dialogs().messages().size(), 1);
    QVERIFY(dialogs().messages().constFirst().contains(QLatin1String("UTF-8")));
}

namespace
{
// As the user reaches it: the File menu opens, which builds the submenu for the active page,
// then the item is chosen. False when it is not there or not enabled.
bool chooseFromEncodingMenu(MainFixture& f, const QString& name)
{
    auto* fileMenu = f.main->findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!fileMenu)
        return false;
    emit fileMenu->aboutToShow();
    auto* menu = f.main->findChild<QMenu*>(QStringLiteral("mnuFileEncoding"));
    QAction* item = menu ? menu->findChild<QAction*>(name) : nullptr;
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}
} // namespace

void TestFiles::encodingMenuShowsThePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding"); // the checked item
    QTest::addColumn<bool>("lf");

    QTest::newRow("code page 932") << QByteArray("<P>\x93\xfa\x96\x7b</P>\r\n")
                                   << QStringLiteral("mnuFileEncodingSjis") << false;
    QTest::newRow("EUC-JP with LF")
        << QByteArray("<meta charset=\"euc-jp\">\n<P>\xc6\xfc\xcb\xdc</P>\n")
        << QStringLiteral("mnuFileEncodingEucJp") << true;
    QTest::newRow("UTF-8 with CR LF") << QStringLiteral("<P>日本</P>\r\n").toUtf8()
                                      << QStringLiteral("mnuFileEncodingUtf8") << false;
    QTest::newRow("UTF-8 with its byte-order mark")
        << QByteArray("\xef\xbb\xbf<P>\n") << QStringLiteral("mnuFileEncodingUtf8Bom") << true;
}

void TestFiles::encodingMenuShowsThePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(bool, lf);
    MainFixture f(writeFile(QStringLiteral("page.htm"), bytes));
    auto* fileMenu = f.main->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(fileMenu);
    emit fileMenu->aboutToShow();
    auto* menu = f.main->findChild<QMenu*>(QStringLiteral("mnuFileEncoding"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("文字コード(&K)"));
    QStringList checked;
    for (QAction* item : menu->actions()) {
        if (item->isChecked())
            checked << item->objectName();
    }
    QCOMPARE(checked, (QStringList{encoding, lf ? QStringLiteral("mnuFileLineEndsLf")
                                                : QStringLiteral("mnuFileLineEndsCrLf")}));
}

void TestFiles::encodingChosenReadsTheFileAgain()
{
    // EUC-JP bytes under a declaration of Shift_JIS: mojibake until read as EUC-JP.
    const QByteArray bytes = "<meta charset=\"Shift_JIS\">\r\n<P>\xc6\xfc\xcb\xdc\xa1\xc1</P>\r\n";
    const QString path = writeFile(QStringLiteral("page.htm"), bytes);
    MainFixture f(path);
    QVERIFY(!activeArea(f).text().contains(QStringLiteral("日本")));
    QVERIFY(chooseFromEncodingMenu(f, QStringLiteral("mnuFileEncodingEucJp")));
    QCOMPARE(activeArea(f).text(),
             QStringLiteral("<meta charset=\"Shift_JIS\">\r\n<P>日本～</P>\r\n"));
    QVERIFY(!f.activeEdit()->document()->isModified());
    QVERIFY(dialogs().shown.isEmpty());
    // Unchanged, it saves as the same bytes.
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), bytes);

    // With changes: only after Yes.
    activeArea(f).setSelectedText(QStringLiteral("x"));
    dialogs().answerQuestion(platform::Answer::No);
    QVERIFY(chooseFromEncodingMenu(f, QStringLiteral("mnuFileEncodingSjis")));
    QVERIFY(activeArea(f).text().startsWith(u'x'));
    dialogs().answerQuestion(platform::Answer::Yes);
    QVERIFY(chooseFromEncodingMenu(f, QStringLiteral("mnuFileEncodingSjis")));
    QCOMPARE(activeArea(f).text(), documents::DecodeDocumentBytes(bytes));
    QVERIFY(!f.activeEdit()->document()->isModified());
}

void TestFiles::convertWritesTheEncodingAndDeclaresIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("convert");
    QTest::addColumn<QString>("missing"); // listed in the question; empty: no question
    QTest::addColumn<QByteArray>("saved");

    const QByteArray sjisPage = "<HTML>\r\n<HEAD>\r\n<TITLE>\x93\xfa\x96\x7b\x81\x60</TITLE>\r\n"
                                "</HEAD>\r\n<BODY>&#8364;</BODY>\r\n</HTML>\r\n";
    QTest::newRow("code page 932 to EUC-JP: declaration added to <HEAD>")
        << sjisPage << QStringLiteral("mnuFileConvertEucJp") << QString()
        << QByteArray("<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=EUC-JP\">\r\n<TITLE>\xc6\xfc\xcb\xdc\xa1\xc1</TITLE>\r\n"
                      "</HEAD>\r\n<BODY>&#8364;</BODY>\r\n</HTML>\r\n");
    const QByteArray utf8Page =
        QStringLiteral("<meta charset=\"utf-8\">\n<p>€と〜と①</p>\n").toUtf8();
    QTest::newRow("UTF-8 to code page 932: € listed, LF made CR LF")
        << utf8Page << QStringLiteral("mnuFileConvertSjis") << QStringLiteral("€")
        << QByteArray("<meta charset=\"Shift_JIS\">\r\n<p>&#8364;\x82\xc6\x81\x60\x82\xc6\x87\x40"
                      "</p>\r\n");
    QTest::newRow("UTF-8 to EUC-JP keeps LF")
        << utf8Page << QStringLiteral("mnuFileConvertEucJp") << QStringLiteral("€")
        << QByteArray("<meta charset=\"EUC-JP\">\n<p>&#8364;\xa4\xc8\xa1\xc1\xa4\xc8\xad\xa1"
                      "</p>\n");
    QTest::newRow("EUC-JP to UTF-8 with its byte-order mark")
        << QByteArray("<META CHARSET=EUC-JP>\n\xc6\xfc\n")
        << QStringLiteral("mnuFileConvertUtf8Bom") << QString()
        << QByteArray("\xef\xbb\xbf<META CHARSET=UTF-8>\n\xe6\x97\xa5\n");
}

void TestFiles::convertWritesTheEncodingAndDeclaresIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, convert);
    QFETCH(QString, missing);
    QFETCH(QByteArray, saved);
    const QString path = writeFile(QStringLiteral("page.htm"), bytes);
    MainFixture f(path);
    const QString before = activeArea(f).text();

    // No: nothing changes.
    if (!missing.isEmpty()) {
        dialogs().answerQuestion(platform::Answer::No);
        QVERIFY(chooseFromEncodingMenu(f, convert));
        QCOMPARE(dialogs().shown.size(), 1);
        QVERIFY2(dialogs().shown.constFirst().text.contains(missing),
                 qPrintable(dialogs().shown.constFirst().text));
        QCOMPARE(activeArea(f).text(), before);
        dialogs().reset();
        dialogs().answerQuestion(platform::Answer::Yes);
    }
    QVERIFY(chooseFromEncodingMenu(f, convert));
    QCOMPARE(dialogs().shown.size(), missing.isEmpty() ? 0 : 1);
    QVERIFY(f.activeEdit()->document()->isModified());
    f.trigger("mnuFileSaveOver");
    QCOMPARE(QString::fromLatin1(readBytes(path).toHex(' ')),
             QString::fromLatin1(saved.toHex(' ')));
    // Opened again, the page is in the encoding it declares now; the conversion is one step to
    // undo.
    const std::map<QString, platform::PageEncoding> encodings{
        {QStringLiteral("mnuFileConvertSjis"), platform::PageEncoding::Cp932},
        {QStringLiteral("mnuFileConvertEucJp"), platform::PageEncoding::EucJp},
        {QStringLiteral("mnuFileConvertUtf8Bom"), platform::PageEncoding::Utf8WithBom}};
    QCOMPARE(documents::ReadDocumentFile(path).format.encoding, encodings.at(convert));
    TextArea(f.activeEdit()).undo();
    QCOMPARE(activeArea(f).text(), before);
}

void TestFiles::lineEndsChosenForTheNextSave()
{
    const QString path =
        writeFile(QStringLiteral("page.htm"), QStringLiteral("<P>日本</P>\r\n<P>x</P>").toUtf8());
    MainFixture f(path);
    QVERIFY(chooseFromEncodingMenu(f, QStringLiteral("mnuFileLineEndsLf")));
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), QStringLiteral("<P>日本</P>\n<P>x</P>").toUtf8());
    QVERIFY(chooseFromEncodingMenu(f, QStringLiteral("mnuFileLineEndsCrLf")));
    f.trigger("mnuFileSaveOver");
    QCOMPARE(readBytes(path), QStringLiteral("<P>日本</P>\r\n<P>x</P>").toUtf8());
}

void TestFiles::fileDialogTypesFromNamesOnly()
{
    // A PNG picture's bytes under names that say otherwise, and a pipe without a writer.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QString bare = writeFile(QStringLiteral("picture"), png);
    const QString page = writeFile(QStringLiteral("page.htm"), png);
    const QString pipe = tempPath(QStringLiteral("pipe.htm"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QMimeDatabase types;
    QCOMPARE(types.mimeTypeForFile(bare).name(), QStringLiteral("image/png")); // Qt looks inside

    HangGuard guard(20);
    platform::NameOnlyIconProvider provider;
    const QString octet =
        types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
    QCOMPARE(provider.type(QFileInfo(bare)), octet);
    QCOMPARE(provider.type(QFileInfo(page)),
             types.mimeTypeForName(QStringLiteral("text/html")).comment());
    QVERIFY(!provider.type(QFileInfo(pipe)).isEmpty());
    provider.icon(QFileInfo(bare)); // returns, whatever the theme has
}

void TestFiles::openPagesAreListedAndAnnounced()
{
    const QString path = writeFile(QStringLiteral("listed.htm"), "<P>on disk</P>\r\n");
    MainFixture f(QStringLiteral("none"));
    // What a feature that attaches itself sees: the window shown, its page filled and listed.
    QStringList heard;
    QObject::connect(&f.module.Windows, &frame::DocumentWindows::documentWindowCreated,
                     f.main.get(), [&](QWidget* window) {
                         auto* doc = qobject_cast<frmDocument*>(window);
                         QVERIFY(doc);
                         QCOMPARE(f.activeChild()->widget(), window);
                         QVERIFY(f.module.Pages.list().contains(&doc->page()));
                         heard << doc->page().path() + u'|' + doc->page().text();
                     });
    int pagesHeard = 0;
    QObject::connect(&f.module.Pages, &pages::OpenPages::pageAdded, f.main.get(),
                     [&] { ++pagesHeard; });

    dialogs().chooseFile(path);
    f.trigger("mnuFileOpen");
    f.trigger("mnuFileNew");
    QCOMPARE(heard, (QStringList{path + QStringLiteral("|<P>on disk</P>\r\n"),
                                 documents::UntitledName + u'|' + markup::NewPageTemplate()}));
    QCOMPARE(pagesHeard, 2);

    // The unsaved text of every open page, read without its window.
    typeText(f.activeEdit(), QStringLiteral("未保存"));
    const QList<pages::PageModel*> open = f.module.Pages.list();
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0]->path(), path);
    QVERIFY(!open[0]->isModified());
    QVERIFY(open[1]->isUntitled());
    QVERIFY(open[1]->isModified());
    QVERIFY(open[1]->text().contains(QStringLiteral("未保存")));

    // The caption follows the page's path, and a closed page leaves the list.
    open[1]->setPath(tempPath(QStringLiteral("renamed.htm")));
    QCOMPARE(f.activeChild()->windowTitle(), tempPath(QStringLiteral("renamed.htm")));
    open[1]->setModified(false);
    f.children()[0]->close();
    QTRY_COMPARE(f.module.Pages.list().size(), 1);
    QCOMPARE(f.module.Pages.list().constFirst()->path(), tempPath(QStringLiteral("renamed.htm")));
}

void TestFiles::fileDialogIconsNeverNull_data()
{
    // Without an icon theme (a fresh system, the offscreen platform) the dialog still needs a
    // picture for each place and entry: a null one made it print "Pixmap is a null pixmap".
    QTest::addColumn<int>("kind"); // -1: a file of no known type, -2: a folder
    using P = QAbstractFileIconProvider;
    QTest::newRow("computer") << int(P::Computer);
    QTest::newRow("desktop") << int(P::Desktop);
    QTest::newRow("trash") << int(P::Trashcan);
    QTest::newRow("network") << int(P::Network);
    QTest::newRow("drive") << int(P::Drive);
    QTest::newRow("folder") << int(P::Folder);
    QTest::newRow("file") << int(P::File);
    QTest::newRow("file of no known type") << -1;
    QTest::newRow("a folder itself") << -2;
}

void TestFiles::fileDialogIconsNeverNull()
{
    QFETCH(int, kind);
    platform::NameOnlyIconProvider provider;
    QIcon icon;
    if (kind == -1)
        icon = provider.icon(QFileInfo(writeFile(QStringLiteral("notes.zzq"), "text")));
    else if (kind == -2)
        icon = provider.icon(QFileInfo(QDir::tempPath()));
    else
        icon = provider.icon(QAbstractFileIconProvider::IconType(kind));
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(16, 16).isNull());
}

void TestFiles::closeChangedDocumentAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveDialog"); // Yes on an untitled page
    QTest::addColumn<bool>("chooseName");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no discards") << int(Answer::No) << false << false << true;
    QTest::newRow("cancel keeps") << int(Answer::Cancel) << false << false << false;
    QTest::newRow("yes saves") << int(Answer::Yes) << true << true << true;
    QTest::newRow("yes, save dialog cancelled") << int(Answer::Yes) << true << false << false;
}

void TestFiles::closeChangedDocumentAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, saveDialog);
    QFETCH(bool, chooseName);
    QFETCH(bool, closes);
    MainFixture f;
    activeArea(f).setSelectedText(QStringLiteral("changed"));
    const QString path = tempPath(QStringLiteral("saved.htm"));
    dialogs().answerQuestion(Answer(answer));
    if (saveDialog) {
        if (chooseName)
            dialogs().chooseFile(path);
        else
            dialogs().cancelFile();
    }
    f.trigger("mnuFileClose");
    QApplication::processEvents();
    QVERIFY(dialogs().shown[0].text.contains(QStringLiteral("新規作成.htm")));
    QTRY_COMPARE(f.children().size(), closes ? 0 : 1);
    QCOMPARE(QFile::exists(path), chooseName);
    if (chooseName)
        QVERIFY(readBytes(path).startsWith("changed<HTML>"));
}

void TestFiles::exitStopsOnCancel()
{
    MainFixture f;
    activeArea(f).setSelectedText(QStringLiteral("one"));
    f.trigger("mnuFileNew");
    activeArea(f).setSelectedText(QStringLiteral("two"));
    f.main->show();
    dialogs().answerQuestion(Answer::No);
    dialogs().answerQuestion(Answer::Cancel);
    f.trigger("mnuFileExit");
    QApplication::processEvents();
    QVERIFY(f.main->isVisible());
    QTRY_COMPARE(f.children().size(), 1);
    QCOMPARE(platform::GetSetting(platform::AppTitle, QStringLiteral("Settings"),
                                  QStringLiteral("MainLeft"), QStringLiteral("unset")),
             QStringLiteral("unset"));
    // Asked again, the last one goes and the exit completes.
    dialogs().answerQuestion(Answer::No);
    f.trigger("mnuFileExit");
    QVERIFY(!f.main->isVisible());
    QVERIFY(platform::GetSetting(platform::AppTitle, QStringLiteral("Settings"),
                                 QStringLiteral("MainLeft"),
                                 QStringLiteral("unset")) != QStringLiteral("unset"));
}

void TestFiles::untouchedWindowsCloseWithoutQuestion()
{
    const QString path = writeFile(QStringLiteral("opened.htm"), "text\r\n");
    MainFixture f;
    f.trigger("frameR");
    dialogs().chooseFile(path);
    f.trigger("mnuFileOpen");
    addToolChild(*f.main, QStringLiteral("検索"), false);
    f.main->show();
    f.trigger("mnuFileExit"); // an unscripted question would fail here
    QVERIFY(!f.main->isVisible());
    // Undoing back to the saved text counts as unchanged too.
    MainFixture g;
    TextArea area = activeArea(g);
    area.setSelectedText(QStringLiteral("x"));
    area.undo();
    g.trigger("mnuFileClose");
    QTRY_COMPARE(g.children().size(), 0);
}

QUILLMERE_TEST_MAIN(TestFiles)
#include "tst_files.moc"
