// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files the way the desktop does: the command line, the hand-over to the program
// already running, drops of files and the list of recent files.
#include "support/TestSupport.h"

#include "core/app/CommandLine.h"
#include "core/documents/RecentFiles.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "core/platform/Settings.h"
#include "core/platform/Terminal.h"
#include "gui/app/FileDrop.h"
#include "gui/app/SingleInstance.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/view/DocumentTextEdit.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

using ByteLists = QList<QByteArray>;

class TestOpening : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void commandLine_data();
    void commandLine();
    void terminalCodeSet_data();
    void terminalCodeSet();
    void terminalUnderEucJpLocale_data();
    void terminalUnderEucJpLocale();
    void dotDotFollowsTheSystem();

    void secondStartHandsOver();
    void manyFilesHandedOver();
    void staleSocketIsTakenOver();
    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void settingsAreForThisUserAlone();
    void brokenHandOverIsRefused_data();
    void brokenHandOverIsRefused();
    void othersAreKeptOut();

    void recentFilesAcrossRestart();
    void recentFilesKeepEightNewestFirst();
    void recentFilesSharedByEveryWindow();

    void dropOfFilesOpensThem_data();
    void dropOfFilesOpensThem();
    void dropIsAnsweredBeforeAMessage();
    void dropOfTextStaysText();
};

namespace
{

QTemporaryDir* g_dir = nullptr;

QString tempPath(const QString& name)
{
    return g_dir->filePath(name);
}

// The Window menu opened as the user opens it: its list of windows, a check by the active one.
QStringList windowItems(MainFixture& f)
{
    auto* menu = f.main->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    if (!menu)
        return {QStringLiteral("(no menu)")};
    menu->popup(f.main->mapToGlobal(QPoint(0, 0)));
    menu->hide();
    QStringList items;
    bool listed = false;
    for (QAction* a : menu->actions()) {
        // The list follows the menu's last separator.
        if (a->isSeparator()) {
            listed = true;
            items.clear();
        } else if (listed) {
            items << (a->isChecked() ? QStringLiteral("* ") : QString()) + a->text();
        }
    }
    return items;
}

QStringList captions(const MainFixture& f)
{
    QStringList list;
    for (QMdiSubWindow* sub : f.children())
        list << sub->windowTitle();
    return list;
}

// The File menu opened as the user opens it, and the recent submenu's items as it shows them.
QStringList recentItems(MainFixture& f)
{
    auto* file = f.main->findChild<QMenu*>(QStringLiteral("mnuFile"));
    auto* recent = f.main->findChild<QMenu*>(QStringLiteral("mnuFileRecent"));
    if (!file || !recent)
        return {QStringLiteral("(no menu)")};
    file->popup(f.main->mapToGlobal(QPoint(0, 0)));
    file->hide();
    QStringList items;
    for (QAction* a : recent->actions())
        items << a->text();
    return items;
}

void chooseRecent(MainFixture& f, int number)
{
    recentItems(f);
    auto* item = f.main->findChild<QAction*>(QStringLiteral("mnuFileRecent%1").arg(number));
    QVERIFY(item);
    item->trigger();
}

// A socket file with nobody listening, as a killed program leaves it.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo(path).exists();
}

void sendDrop(QWidget* target, const QMimeData& data, const QPoint& at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

void TestOpening::init()
{
    clearSettings();
    QDir(g_dir->path()).removeRecursively();
    QVERIFY(QDir().mkpath(g_dir->path() + QStringLiteral("/other")));
    QVERIFY(QDir::setCurrent(g_dir->path()));
    for (const char* name : {"a.htm", "b.htm", "c.htm", "-dash.htm", "other/page.htm"})
        QVERIFY(writeFileBytes(tempPath(QString::fromUtf8(name)), QByteArray(name) + "\r\n"));
    QVERIFY(writeFileBytes(tempPath(QStringLiteral("huge.htm")), QByteArray(120001, ' ')));
}

void TestOpening::commandLine_data()
{
    QTest::addColumn<QString>("folder"); // the working folder, under the temporary one
    QTest::addColumn<ByteLists>("arguments");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<int>("exitCode");        // -1: the program runs
    QTest::addColumn<QStringList>("windows"); // captions, under the temporary folder
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("out"); // a line that stdout or stderr holds
    const QString none;
    const QStringList noWindow;
    const QString untitled = QStringLiteral("新規作成.htm");
    const QString usage = QStringLiteral("Usage: quillmere [OPTIONS] [FILE...]");

    QTest::newRow("no file: a new page")
        << none << ByteLists{} << false << -1 << QStringList{untitled} << 0 << none;
    QTest::newRow("an empty word names no file")
        << none << ByteLists{""} << false << -1 << QStringList{untitled} << 0 << none;
    QTest::newRow("one file") << none << ByteLists{"a.htm"} << false << -1 << QStringList{"a.htm"}
                              << 0 << none;
    QTest::newRow("three files in order")
        << none << ByteLists{"c.htm", "a.htm", "b.htm"} << false << -1
        << QStringList{"c.htm", "a.htm", "b.htm"} << 0 << none;
    QTest::newRow("a missing one among them")
        << none << ByteLists{"a.htm", "missing.htm", "b.htm"} << false << -1
        << QStringList{"a.htm", "b.htm"} << 0 << none;
    QTest::newRow("a too large one among them: Open's message")
        << none << ByteLists{"a.htm", "huge.htm", "b.htm"} << false << -1
        << QStringList{"a.htm", "b.htm"} << 1 << none;
    QTest::newRow("only missing files: no window, no new page")
        << none << ByteLists{"missing.htm"} << false << -1 << noWindow << 0 << none;
    QTest::newRow("a relative name from another folder")
        << QStringLiteral("other") << ByteLists{"page.htm", "../a.htm", "./page.htm"} << false << -1
        << QStringList{"other/page.htm", "a.htm", "other/page.htm"} << 0 << none;
    QTest::newRow("-- before a name starting with -")
        << none << ByteLists{"--", "-dash.htm", "--new-window"} << false << -1
        << QStringList{"-dash.htm"} << 0 << none;
    QTest::newRow("--new-window with a file") << none << ByteLists{"--new-window", "a.htm"} << false
                                              << -1 << QStringList{"a.htm"} << 0 << none;
    QTest::newRow("--help") << none << ByteLists{"--help", "a.htm"} << false << 0 << noWindow << 0
                            << usage;
    QTest::newRow("--help in Japanese")
        << none << ByteLists{"--help"} << true << 0 << noWindow << 0
        << QStringLiteral("使い方: quillmere [オプション] [ファイル…]");
    QTest::newRow("--version") << none << ByteLists{"--version"} << false << 0 << noWindow << 0
                               << QStringLiteral("Quillmere 1.0.0");
    QTest::newRow("--version in Japanese")
        << none << ByteLists{"--version"} << true << 0 << noWindow << 0
        << QStringLiteral("Quillmere バージョン 1.0.0");
    QTest::newRow("an unknown option")
        << none << ByteLists{"a.htm", "--bogus"} << false << 2 << noWindow << 0
        << QStringLiteral("quillmere: unknown option --bogus");
    QTest::newRow("an unknown option in Japanese")
        << none << ByteLists{"-x"} << true << 2 << noWindow << 0
        << QStringLiteral("quillmere: 不明なオプションです: -x");
    QTest::newRow("a name starting with - without --")
        << none << ByteLists{"-dash.htm"} << false << 2 << noWindow << 0
        << QStringLiteral("quillmere: unknown option -dash.htm\n");
    QTest::newRow("a value given to an option")
        << none << ByteLists{"--version=2"} << false << 2 << noWindow << 0 << usage;
    QTest::newRow("--help=foo in the program's words")
        << none << ByteLists{"--help=foo"} << false << 2 << noWindow << 0
        << QStringLiteral("quillmere: --help takes no value: --help=foo\n");
    QTest::newRow("--help=foo in Japanese")
        << none << ByteLists{"--help=foo"} << true << 2 << noWindow << 0
        << QStringLiteral("quillmere: --help には値を付けられません: --help=foo\n");
}

void TestOpening::terminalCodeSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codeSet");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("EUC-JP") << QStringLiteral("使い方〜") << QByteArray("EUC-JP")
                            << QByteArray("\xbb\xc8\xa4\xa4\xca\xfd\xa1\xc1");
    QTest::newRow("Shift_JIS") << QStringLiteral("日本") << QByteArray("SHIFT_JIS")
                               << QByteArray("\x93\xfa\x96\x7b");
    QTest::newRow("what EUC-JP cannot hold")
        << QStringLiteral("a€😀b") << QByteArray("EUC-JP") << QByteArray("a??b");
    QTest::newRow("a kept byte is the name's own byte")
        << platform::DecodeFileName("-\xc6\xfc.htm") << QByteArray("EUC-JP")
        << QByteArray("-\xc6\xfc.htm");
    QTest::newRow("UTF-8") << QStringLiteral("日本😀") << QByteArray("UTF-8")
                           << QStringLiteral("日本😀").toUtf8();
    QTest::newRow("the C locale's ASCII: the user's own UTF-8")
        << QStringLiteral("-日本") << QByteArray("ANSI_X3.4-1968")
        << QStringLiteral("-日本").toUtf8();
    QTest::newRow("a lone surrogate")
        << QString(QChar(0xd800)) << QByteArray("UTF-8") << QByteArray("?");
}

void TestOpening::terminalCodeSet()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codeSet);
    QFETCH(QByteArray, bytes);
    QCOMPARE(platform::ToCodeSet(text, codeSet).toHex(' '), bytes.toHex(' '));
}

void TestOpening::terminalUnderEucJpLocale_data()
{
    QTest::addColumn<ByteLists>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("--help") << ByteLists{"--help"} << 0;
    QTest::newRow("--version") << ByteLists{"--version"} << 0;
    QTest::newRow("--help=foo") << ByteLists{"--help=foo"} << 2;
    QTest::newRow("an unknown option, 日 in EUC-JP") << ByteLists{"-x\xc6\xfc"} << 2;
}

void TestOpening::terminalUnderEucJpLocale()
{
    QFETCH(ByteLists, arguments);
    QFETCH(int, exitCode);
    // The locale, made where the test can: no system locale needs to be installed.
    static QTemporaryDir locales;
    const QString eucJp = locales.filePath(QStringLiteral("ja_JP.eucJP"));
    if (!QFileInfo::exists(eucJp)) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("ja_JP"), QStringLiteral("-f"),
                         QStringLiteral("EUC-JP"), eucJp});
        QVERIFY2(localedef.waitForFinished(60000) && localedef.exitCode() == 0,
                 "localedef could not make ja_JP.eucJP (Debian's locales package)");
    }
    const CommandLine line = ParseCommandLine(QByteArrayList{"quillmere"} + arguments, true);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LOCPATH"), locales.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.eucJP"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.eucJP"));
    program.setProcessEnvironment(env);
    // The word's own bytes, through printf: QProcess would pass its text as UTF-8.
    QString escaped;
    for (const char b : arguments.value(0))
        escaped += b > ' ' && b < 0x7f && b != '\\' ? QString(QLatin1Char(b))
                                                    : QString::asprintf("\\0%03o", uchar(b));
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%b' \"$1\")\""),
                   QStringLiteral(QM_PROGRAM), escaped});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), exitCode);
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(out.toHex(' '), platform::ToCodeSet(line.out, "EUC-JP").toHex(' '));
    QCOMPARE(err.toHex(' '), platform::ToCodeSet(line.err, "EUC-JP").toHex(' '));
    QVERIFY(!(out + err).isEmpty());
    QVERIFY(!(out + err).contains('?'));
}

void TestOpening::commandLine()
{
    QFETCH(QString, folder);
    QFETCH(ByteLists, arguments);
    QFETCH(bool, japanese);
    QFETCH(int, exitCode);
    QFETCH(QStringList, windows);
    QFETCH(int, messages);
    QFETCH(QString, out);
    QVERIFY(QDir::setCurrent(tempPath(folder)));
    const CommandLine line = ParseCommandLine(QByteArrayList{"quillmere"} + arguments, japanese);
    QCOMPARE(line.run, exitCode < 0);

    if (!line.run) {
        QCOMPARE(line.exitCode, exitCode);
        // The real program, with a display it cannot open: it must not need one.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        const QString locale = japanese ? QStringLiteral("ja_JP.UTF-8") : QStringLiteral("C.UTF-8");
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        program.setProcessEnvironment(env);
        QStringList words;
        for (const QByteArray& a : arguments)
            words << QString::fromUtf8(a);
        program.start(QStringLiteral(QM_PROGRAM), words);
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(stdOut, line.out);
        QCOMPARE(stdErr, line.err);
        // Help and version on stdout; an error and the usage on stderr.
        QVERIFY2((exitCode == 0 ? stdOut : stdErr).contains(out), qPrintable(stdOut + stdErr));
        QVERIFY((exitCode == 0 ? stdErr : stdOut).isEmpty());
        if (exitCode == 2)
            QVERIFY(
                stdErr.contains(japanese ? QStringLiteral("使い方:") : QStringLiteral("Usage:")));
        return;
    }

    QStringList expected;
    for (const QString& name : windows)
        expected << (name == documents::UntitledName ? name : tempPath(name));
    for (int i = 0; i < messages; ++i)
        dialogs().expectMessage();
    MainFixture f(line.files);
    QCOMPARE(captions(f), expected);
    QCOMPARE(dialogs().messages().size(), messages);
    // CurrentPath as Open leaves it: the last file named, opened or not.
    QCOMPARE(f.module.CurrentPath, line.files.isEmpty() ? QString() : line.files.constLast());
    if (!expected.isEmpty())
        QCOMPARE(f.activeChild()->windowTitle(), expected.constLast());
}

void TestOpening::dotDotFollowsTheSystem()
{
    // other/link is a link to a folder elsewhere: link/.. is that folder's parent, not other/.
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("deep"))));
    QVERIFY(writeFileBytes(elsewhere.filePath(QStringLiteral("page.htm")), "far\r\n"));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("deep")),
                        tempPath(QStringLiteral("other/link"))));
    QVERIFY(QDir::setCurrent(tempPath(QStringLiteral("other"))));
    const QString far =
        QFileInfo(elsewhere.filePath(QStringLiteral("page.htm"))).canonicalFilePath();
    QCOMPARE(AbsoluteFileName(QStringLiteral("link/../page.htm")), far);
    MainFixture f(QStringLiteral("link/../page.htm"));
    QCOMPARE(captions(f), QStringList{far});
    QCOMPARE(TextArea(f.activeEdit()).text(), QStringLiteral("far\r\n"));
    // A folder that is not there keeps the name as written.
    QCOMPARE(AbsoluteFileName(QStringLiteral("none/../x.htm")),
             tempPath(QStringLiteral("other/none/../x.htm")));
}

void TestOpening::secondStartHandsOver()
{
    const QString socket = tempPath(QStringLiteral("socket"));
    SingleInstance first(socket);
    QCOMPARE(first.start({}, false), SingleInstance::Role::Serving);
    QSignalSpy arrived(&first, &SingleInstance::filesArrived);

    // A name kept with a byte that is not UTF-8 arrives as the same name.
    const QStringList files{tempPath(QStringLiteral("b.htm")),
                            platform::DecodeFileName("/x/bad\xff.htm"),
                            tempPath(QStringLiteral("c.htm"))};
    SingleInstance::Role role = SingleInstance::Role::Alone;
    // The second start blocks until the first has answered, as another program would.
    std::thread second([&] { role = SingleInstance(socket).start(files, false); });
    QTRY_COMPARE(arrived.size(), 1);
    second.join();
    QCOMPARE(role, SingleInstance::Role::HandedOff);
    QCOMPARE(arrived.at(0).at(0).toStringList(), files);

    // No file: the first only comes to the front.
    std::thread empty([&] { role = SingleInstance(socket).start({}, false); });
    QTRY_COMPARE(arrived.size(), 2);
    empty.join();
    QCOMPARE(role, SingleInstance::Role::HandedOff);
    QCOMPARE(arrived.at(1).at(0).toStringList(), QStringList());

    // Programs without a display to share (offscreen, as here) are each alone.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QCOMPARE(SingleInstance::DefaultSocketPath(), QString());
    QCOMPARE(SingleInstance(QString()).start(files, false), SingleInstance::Role::Alone);

    // --new-window hands nothing over and serves nobody while the first runs.
    QCOMPARE(SingleInstance(socket).start(files, true), SingleInstance::Role::Alone);
    QCOMPARE(arrived.size(), 2);

    // Opened in the first program's main window, the messages of Open included.
    MainFixture f(QString(), false);
    documents::OpenFiles(*f.main, arrived.at(0).at(0).toStringList());
    QCOMPARE(captions(f), (QStringList{files.at(0), files.at(2)}));

    // Ending, the first stops serving at once: the next start serves in its place.
    first.stop();
    QCOMPARE(SingleInstance(socket).start(files, false), SingleInstance::Role::Serving);
}

void TestOpening::manyFilesHandedOver()
{
    // Enough that opening them takes the running program longer than a later start waits for
    // its answer, had it answered only once they were open.
    constexpr int Count = 1000;
    QVERIFY(QDir().mkpath(tempPath(QStringLiteral("many"))));
    QStringList files;
    for (int i = 0; i < Count; ++i) {
        files << tempPath(QStringLiteral("many/page%1.htm").arg(i));
        QVERIFY(writeFileBytes(files.constLast(), "<P>" + QByteArray::number(i) + "</P>\r\n"));
    }
    // Among them one that is gone (no window) and one named twice (a window each, as Open).
    files.insert(Count / 2, tempPath(QStringLiteral("many/gone.htm")));
    files.insert(Count / 3, files.at(7));

    MainFixture f(QString(), false);
    f.showActive();
    const QList<QMdiSubWindow*> before = f.children();
    const QString socket = tempPath(QStringLiteral("many-socket"));
    SingleInstance first(socket);
    QCOMPARE(first.start({}, false), SingleInstance::Role::Serving);
    QObject::connect(&first, &SingleInstance::filesArrived, f.main.get(),
                     [&f](const QStringList& paths) { documents::OpenFiles(*f.main, paths); });
    SingleInstance::Role role = SingleInstance::Role::Alone;
    std::thread second([&] { role = SingleInstance(socket).start(files, false); });
    QTRY_COMPARE_WITH_TIMEOUT(f.children().size(), before.size() + Count + 1, 120000);
    second.join();
    // The later start was told, and did not go on as a program of its own.
    QCOMPARE(role, SingleInstance::Role::HandedOff);

    QStringList expected;
    for (const QMdiSubWindow* sub : before)
        expected << sub->windowTitle();
    QStringList opened = files;
    opened.removeAt(Count / 2 + 1);
    expected += opened;
    QCOMPARE(captions(f), expected);
    // Every one usable, the last one handed over active and alone checked in the Window menu.
    for (QMdiSubWindow* sub : f.children())
        QVERIFY2(sub->isEnabled(), qPrintable(sub->windowTitle()));
    QCOMPARE(f.activeChild(), f.children().constLast());
    QCOMPARE(f.activeEdit(), QApplication::focusWidget());
    QStringList menu;
    for (qsizetype i = 0; i < expected.size(); ++i)
        menu << (i + 1 == expected.size() ? QStringLiteral("* ") : QString()) + expected.at(i);
    QCOMPARE(windowItems(f), menu);
    // The recent files: the last eight, newest first, as if opened one by one.
    QStringList recent;
    for (qsizetype i = files.size() - 1; recent.size() < documents::MaxRecentFiles; --i)
        recent << files.at(i);
    QCOMPARE(documents::RecentFiles(), recent);
}

void TestOpening::runtimeFolderMustBePrivate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("private") << QStringLiteral("private") << true;
    QTest::newRow("not set") << QStringLiteral("unset") << false;
    QTest::newRow("relative") << QStringLiteral("relative") << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("others may enter") << QStringLiteral("0755") << false;
    QTest::newRow("others may write") << QStringLiteral("0733") << false;
    QTest::newRow("a link to a private folder") << QStringLiteral("link") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
    QTest::newRow("another user's") << QStringLiteral("nobody") << false;
}

void TestOpening::runtimeFolderMustBePrivate()
{
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
    });
    const QString folder = tempPath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    QString named = folder;
    if (kind == u"unset")
        named.clear();
    else if (kind == u"relative")
        named = QStringLiteral("runtime");
    else if (kind == u"missing")
        named = tempPath(QStringLiteral("no-such-folder"));
    else if (kind == u"0755" || kind == u"0733")
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), kind.toUInt(nullptr, 8)) == 0);
    else if (kind == u"link") {
        named = tempPath(QStringLiteral("runtime-link"));
        QVERIFY(QFile::link(folder, named));
    } else if (kind == u"file") {
        named = tempPath(QStringLiteral("a.htm"));
    } else if (kind == u"nobody") {
        if (::getuid() != 0)
            QSKIP("runs as root, to give the folder to another user");
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    if (named.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(named));
    QCOMPARE(platform::PrivateRuntimeFolder(), usable ? folder : QString());
}

void TestOpening::settingsAreForThisUserAlone()
{
    platform::SaveSetting(QStringLiteral("Quillmere"), QStringLiteral("Test"),
                          QStringLiteral("Key"), QStringLiteral("/home/someone/page.htm"));
    const QString file =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quillmere/Quillmere.conf");
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    platform::DeleteSetting(QStringLiteral("Quillmere"), QStringLiteral("Test"),
                            QStringLiteral("Key"));
    QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestOpening::staleSocketIsTakenOver()
{
    const QString socket = tempPath(QStringLiteral("socket"));
    QVERIFY(leaveStaleSocket(socket));
    {
        SingleInstance started(socket);
        QCOMPARE(started.start({}, false), SingleInstance::Role::Serving);
        QSignalSpy arrived(&started, &SingleInstance::filesArrived);
        bool taken = false;
        std::thread second(
            [&] { taken = HandOverFiles(socket, {QStringLiteral("/a.htm")}, 5000); });
        QTRY_COMPARE(arrived.size(), 1);
        second.join();
        QVERIFY(taken);
    }
    // An orderly end leaves no socket behind; --new-window serves when nobody does.
    QVERIFY(!QFileInfo::exists(socket));
    SingleInstance next(socket);
    QCOMPARE(next.start({}, true), SingleInstance::Role::Serving);
}

void TestOpening::brokenHandOverIsRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    const QByteArray good = EncodeHandOver({QStringLiteral("/a.htm")});
    QByteArray badMagic = good;
    badMagic[5] = 'X';
    QByteArray countTooLarge = EncodeHandOver({});
    countTooLarge[4 + 8 + 3] = 9; // nine paths announced, none there
    QByteArray nameTooLong = good;
    nameTooLong[4 + 8 + 4] = '\x7f'; // a name of two thousand million units
    QTest::newRow("length beyond any command line") << QByteArray("\xff\xff\xff\xff"
                                                                  "abc");
    QTest::newRow("not ours") << badMagic;
    QTest::newRow("more paths than bytes") << countTooLarge;
    QTest::newRow("a name longer than the message") << nameTooLong;
    QTest::newRow("bytes after the last path") << (good + "x");
}

void TestOpening::brokenHandOverIsRefused()
{
    QFETCH(QByteArray, message);
    const QString socket = tempPath(QStringLiteral("socket"));
    SingleInstance first(socket);
    QCOMPARE(first.start({}, false), SingleInstance::Role::Serving);
    QSignalSpy arrived(&first, &SingleInstance::filesArrived);
    QLocalSocket client;
    client.connectToServer(socket);
    QVERIFY(client.waitForConnected());
    client.write(message);
    // Refused: the first hangs up without an answer and opens nothing.
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(client.readAll(), QByteArray());
    QCOMPARE(arrived.size(), 0);
    // It still serves the next start.
    bool taken = false;
    std::thread second([&] { taken = HandOverFiles(socket, {QStringLiteral("/a.htm")}, 5000); });
    QTRY_COMPARE(arrived.size(), 1);
    second.join();
    QVERIFY(taken);
}

void TestOpening::othersAreKeptOut()
{
    // The socket and its lock file are the user's alone.
    const QString socket = tempPath(QStringLiteral("private-socket"));
    SingleInstance first(socket);
    QCOMPARE(first.start({}, false), SingleInstance::Role::Serving);
    QSignalSpy arrived(&first, &SingleInstance::filesArrived);
    for (const QString& path : {socket, socket + QStringLiteral(".lock")}) {
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY2((st.st_mode & 077) == 0,
                 qPrintable(path + QStringLiteral(": mode %1").arg(st.st_mode & 07777, 0, 8)));
    }

    // The lock is not taken through a link left in its place: nothing is made where it points.
    const QString linked = tempPath(QStringLiteral("linked-socket"));
    const QString elsewhere = tempPath(QStringLiteral("elsewhere"));
    QVERIFY(QFile::link(elsewhere, linked + QStringLiteral(".lock")));
    QCOMPARE(SingleInstance(linked).start({}, true), SingleInstance::Role::Alone);
    QVERIFY(!QFileInfo::exists(elsewhere));

    // A program of another user that reaches the socket all the same (its folder and the
    // socket opened to all here) is hung up on and hands nothing over.
    if (::geteuid() != 0)
        QSKIP("handing over as another user needs root");
    const QFile::Permissions folderMode = QFile::permissions(g_dir->path());
    QVERIFY(::chmod(QFile::encodeName(g_dir->path()).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0777) == 0);
    QProcess other;
    other.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                 QStringLiteral("import socket, sys\n"
                                "s = socket.socket(socket.AF_UNIX)\n"
                                "s.settimeout(20)\n"
                                "s.connect(sys.argv[1])\n"
                                "try:\n"
                                "    s.sendall(bytes.fromhex(sys.argv[2]))\n"
                                "    answer = s.recv(1)\n"
                                "except ConnectionError:\n"
                                "    answer = b''\n"
                                "print('connected, answer', answer.hex())\n"),
                 socket, QString::fromLatin1(EncodeHandOver({QStringLiteral("/a.htm")}).toHex())});
    // The event loop runs meanwhile, so that the program answers as it would.
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 30000);
    QFile::setPermissions(g_dir->path(), folderMode);
    QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("connected, answer"));
    QCOMPARE(arrived.size(), 0);
}

void TestOpening::recentFilesAcrossRestart()
{
    const QString a = tempPath(QStringLiteral("a.htm"));
    const QString saved = tempPath(QStringLiteral("saved & kept.htm"));
    {
        MainFixture f;
        // Greyed while the list is empty.
        QCOMPARE(recentItems(f), QStringList());
        QVERIFY(
            !f.main->findChild<QMenu*>(QStringLiteral("mnuFileRecent"))->menuAction()->isEnabled());
        dialogs().chooseFile(a);
        f.trigger("mnuFileOpen");
        // The new page, saved under a new name.
        f.main->mdiArea()->setActiveSubWindow(f.children().at(0));
        dialogs().chooseFile(saved);
        f.trigger("mnuFileSave");
        QCOMPARE(readFileBytes(saved).left(6), QByteArray("<HTML>"));
    }
    MainFixture g;
    QCOMPARE(recentItems(g), (QStringList{QStringLiteral("&1 ") + tempPath("saved && kept.htm"),
                                          QStringLiteral("&2 ") + a}));
    // Gone since: said so, taken off the list, no window.
    QVERIFY(QFile::remove(a));
    const int before = int(g.children().size());
    dialogs().expectMessage();
    chooseRecent(g, 2);
    QCOMPARE(dialogs().messages(), QStringList{documents::RecentMissingMessage(a)});
    QCOMPARE(g.children().size(), before);
    QCOMPARE(recentItems(g), QStringList{QStringLiteral("&1 ") + tempPath("saved && kept.htm")});
    // There: opened as Open opens it.
    chooseRecent(g, 1);
    QCOMPARE(g.activeChild()->windowTitle(), saved);
    QCOMPARE(g.module.CurrentPath, saved);
    QVERIFY(TextArea(g.activeEdit()).text().startsWith(QLatin1String("<HTML>")));
}

void TestOpening::recentFilesKeepEightNewestFirst()
{
    MainFixture f;
    QStringList files;
    for (int i = 1; i <= 10; ++i) {
        files << tempPath(QStringLiteral("page%1.htm").arg(i));
        QVERIFY(writeFileBytes(files.constLast(), "x\r\n"));
    }
    documents::OpenFiles(*f.main, files);
    // Opened again: first once more, not twice.
    documents::OpenFiles(*f.main, {files.at(5)});
    // Save-over counts as a save of that file.
    f.main->mdiArea()->setActiveSubWindow(f.children().at(8)); // page8.htm
    f.trigger("mnuFileSaveOver");
    // A file that could not be opened is not used.
    documents::OpenFiles(*f.main, {tempPath(QStringLiteral("missing.htm"))});
    QStringList expected;
    for (int i : {8, 6, 10, 9, 7, 5, 4, 3})
        expected << QStringLiteral("&%1 ").arg(expected.size() + 1) +
                        tempPath(QStringLiteral("page%1.htm").arg(i));
    QCOMPARE(recentItems(f), expected);
    // Kept as full paths in the settings, read back by every later start.
    QCOMPARE(documents::RecentFiles().size(), documents::MaxRecentFiles);
    QCOMPARE(documents::RecentFiles().constFirst(), tempPath(QStringLiteral("page8.htm")));

    // Just above the separator before Exit, after the page's 文字コード under Save-over.
    auto* file = f.main->findChild<QMenu*>(QStringLiteral("mnuFile"));
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(f.main->action(QStringLiteral("mnuFileBar6")));
    QCOMPARE(items.at(at - 1)->text(), QStringLiteral("最近使ったファイル(&R)"));
    QCOMPARE(items.at(at - 2)->text(), QStringLiteral("文字コード(&K)"));
    QCOMPARE(items.at(at - 3), f.main->action(QStringLiteral("mnuFileSaveOver")));
    QCOMPARE(items.at(at + 1), f.main->action(QStringLiteral("mnuFileExit")));
}

void TestOpening::recentFilesSharedByEveryWindow()
{
    MainFixture f;
    MainFixture g;
    const QString b = tempPath(QStringLiteral("b.htm"));
    documents::OpenFiles(*f.main, {b});
    QCOMPARE(recentItems(g), QStringList{QStringLiteral("&1 ") + b});
    chooseRecent(g, 1);
    QCOMPARE(g.activeChild()->windowTitle(), b);
}

void TestOpening::dropOfFilesOpensThem_data()
{
    QTest::addColumn<bool>("onTextArea"); // else on the empty document area
    QTest::newRow("on a text area") << true;
    QTest::newRow("on the document area") << false;
}

void TestOpening::dropOfFilesOpensThem()
{
    QFETCH(bool, onTextArea);
    const QString spaced = tempPath(QStringLiteral("日記 1 & 2.htm"));
    QVERIFY(writeFileBytes(spaced, "spaced\r\n"));
    // "bad\xFF.htm" beside the name Qt would make of it; only the real one may be named.
    const QByteArray badName = QFile::encodeName(g_dir->path()) + "/bad\xff.htm";
    QVERIFY(writeFileBytes(tempPath(QStringLiteral("bad\uFFFD.htm")), "twin\r\n"));

    QMimeData data;
    const QByteArray folder = QUrl::fromLocalFile(g_dir->path()).toEncoded();
    data.setData(QStringLiteral("text/uri-list"),
                 folder +
                     "/b.htm\r\n"
                     "https://example.com/page.htm\r\n" +
                     QUrl::fromLocalFile(spaced).toEncoded() + "\r\n" + "file://localhost" +
                     QUrl::fromLocalFile(tempPath(QStringLiteral("a.htm"))).toEncoded().mid(7) +
                     "\r\n" + folder + "/bad%FF.htm\r\n" + "file://elsewhere/" +
                     g_dir->path().toUtf8() + "/c.htm\r\n");
    data.setText(QStringLiteral("not to be typed"));
    QCOMPARE(DroppedFiles(data),
             (QStringList{tempPath(QStringLiteral("b.htm")), spaced,
                          tempPath(QStringLiteral("a.htm")), platform::DecodeFileName(badName)}));

    MainFixture f;
    f.showActive();
    QVERIFY(f.main->acceptDrops());
    QWidget* target = f.main->mdiArea()->viewport();
    DocumentTextEdit* edit = f.activeEdit();
    const QString before = TextArea(edit).text();
    if (onTextArea)
        target = edit->viewport();
    sendDrop(target, data, QPoint(5, 5));
    QTRY_COMPARE(captions(f), (QStringList{QStringLiteral("新規作成.htm"), tempPath("b.htm"),
                                           spaced, tempPath("a.htm")}));
    QCOMPARE(TextArea(edit).text(), before);
    QCOMPARE(f.module.CurrentPath, platform::DecodeFileName(badName));
    QVERIFY(dialogs().messages().isEmpty());
}

void TestOpening::dropIsAnsweredBeforeAMessage()
{
    // A message box inside the drop would keep the file manager in its drag until it closed.
    const QString large = tempPath(QStringLiteral("large.htm"));
    QVERIFY(writeFileBytes(large, QByteArray(documents::MaxDocumentBytes + 1, 'x')));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(large), QUrl::fromLocalFile(tempPath("a.htm"))});
    MainFixture f;
    f.showActive();
    dialogs().expectMessage();
    sendDrop(f.main->mdiArea()->viewport(), data, QPoint(5, 5));
    QVERIFY(dialogs().messages().isEmpty());
    QTRY_COMPARE(dialogs().messages(), QStringList{documents::TooLargeMessage});
    QTRY_COMPARE(captions(f), (QStringList{QStringLiteral("新規作成.htm"), tempPath("a.htm")}));
}

void TestOpening::dropOfTextStaysText()
{
    MainFixture f;
    f.showActive();
    DocumentTextEdit* edit = f.activeEdit();
    TextArea(edit).setText(QString());
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    sendDrop(edit->viewport(), data, QPoint(5, 5));
    QCOMPARE(TextArea(edit).text(), QStringLiteral("dropped"));
    // A list of web pages is no file either: it stays the text area's.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/"))});
    web.setText(QStringLiteral(" and more"));
    sendDrop(edit->viewport(), web, QPoint(500, 500));
    QCOMPARE(f.children().size(), 1);
    QVERIFY(TextArea(edit).text().contains(QLatin1String("and more")));
}

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    TestOpening test;
    return runQuillmereTest(argc, argv, &test);
}

#include "tst_opening.moc"
