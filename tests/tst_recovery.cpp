// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing typed is lost when the program ends without saving: recovery copies of changed
// documents, and what the next start offers back (those copies, and the backup of a save
// that a crash interrupted).
#include "support/TestSupport.h"

#include "core/platform/Files.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/Recovery.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

using documents::RecoveredPage;
using platform::Answer;

// Lets QTest::addColumn and QFETCH carry a RecoveredPage through a QVariant in the rows of
// copyKeepsEverything.
Q_DECLARE_METATYPE(RecoveredPage)

class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row as well as before every test function, so no row
    // sees files or copies from the row before.
    void init();
    void copyKeepsEverything_data();
    void copyKeepsEverything();
    void copyFollowsTheDocument();
    void copyGoesWithTheWindow_data();
    void copyGoesWithTheWindow();
    void leftoverCopiesOffered_data();
    void leftoverCopiesOffered();
    void leftoverBackupOffered_data();
    void leftoverBackupOffered();
    void copyWrittenWhileTypingWithoutPause();
    void stateFolderFaults_data();
    void stateFolderFaults();
};

namespace
{

// Set by init() and not owned here: it points at the static directory inside that function, so it
// is null until the first init() has run.
QTemporaryDir* g_dir = nullptr;

// Builds the path only; the file need not exist, and some callers use it to check that it is gone.
QString recoveryFile(const QString& name)
{
    return documents::RecoveryFolder() + u'/' + name;
}

// Gives bare file names sorted by name, so callers pass them through recoveryFile() before opening
// one. Lock files do not match the pattern, and a folder that does not exist gives an empty list,
// which reads as "no copy".
QStringList copiesOnDisk()
{
    return QDir(documents::RecoveryFolder())
        .entryList({QStringLiteral("*.qmrecovery")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Empty both when the file cannot be opened and when its bytes do not decode, so a half-written
// copy counts the same as a missing one.
std::optional<RecoveredPage> readCopy(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return documents::DecodeRecoveredPage(f.readAll());
}

// A copy as a run that has ended leaves it: its lock file held by nobody.
void leaveCopy(const QString& run, int serial, const RecoveredPage& page)
{
    QDir().mkpath(documents::RecoveryFolder());
    // A failed QVERIFY here leaves this helper only, not the test that called it; the test then
    // goes on without the copy. The lock file and the copies share the run's name: "run-ZZZZZZ"
    // with serial 1 gives run-ZZZZZZ.lock and run-ZZZZZZ-1.qmrecovery.
    QVERIFY(writeFileBytes(recoveryFile(run + QStringLiteral(".lock")), QByteArray()));
    QVERIFY(writeFileBytes(recoveryFile(QStringLiteral("%1-%2.qmrecovery").arg(run).arg(serial)),
                           documents::EncodeRecoveredPage(page)));
}

// Stamp and format keep their defaults; a test that depends on either sets it afterwards.
RecoveredPage page(const QString& caption, const QString& text)
{
    RecoveredPage p;
    p.caption = caption;
    p.text = text;
    return p;
}

} // namespace

void TestRecovery::init()
{
    // Static, so the path stays the same for the whole run and the directory goes when the program
    // exits. Each call empties it by removing it and making it again.
    static QTemporaryDir dir;
    g_dir = &dir;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // Recovery copies and save backups of an earlier test would otherwise be offered as leftovers
    // in the next one.
    QDir(platform::StateFolder()).removeRecursively();
}

void TestRecovery::copyKeepsEverything_data()
{
    QTest::addColumn<RecoveredPage>("original");
    RecoveredPage cp932 = page(QStringLiteral("/pages/ページ.htm"),
                               QStringLiteral("<P>日本\r\n") + QChar(char16_t(0xDC81)) +
                                   QStringLiteral("a\u00A0b\r\n"));
    // The text above holds a lone low surrogate, which a plain conversion to UTF-8 would not bring
    // back, and a no-break space that must not turn into a plain one. This row also fills in the
    // stamp, hash included, which gives the older-format check at the end of the test a hash to
    // lose.
    cp932.stamp =
        platform::FileStamp{true, 5, 77, 12, 1700000000, 0, 1700000001, 5, QByteArray(32, 'h')};
    QTest::newRow("code page 932, a kept byte, a file") << cp932;
    RecoveredPage utf8 = page(QStringLiteral("/x/utf8.htm"), QStringLiteral("é\r\n"));
    // The flag asks for LF line ends while the text itself still has CR LF: the copy must keep
    // both as they are and not convert one to suit the other.
    utf8.format = {platform::PageEncoding::Utf8WithBom, true};
    QTest::newRow("UTF-8 with BOM, LF") << utf8;
    RecoveredPage eucJp = page(QStringLiteral("/x/euc.htm"), QStringLiteral("日本\r\n"));
    eucJp.format.encoding = platform::PageEncoding::EucJp;
    QTest::newRow("EUC-JP") << eucJp;
    QTest::newRow("untitled, empty") << page(QStringLiteral("新規作成.htm"), QString());
}

void TestRecovery::copyKeepsEverything()
{
    QFETCH(RecoveredPage, original);
    const QByteArray bytes = documents::EncodeRecoveredPage(original);
    // Compared as optionals, so a copy that fails to decode fails the test instead of being
    // dereferenced.
    QCOMPARE(documents::DecodeRecoveredPage(bytes), std::optional<RecoveredPage>(original));
    // A copy cut short anywhere is no copy.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        QVERIFY2(!documents::DecodeRecoveredPage(bytes.first(cut)),
                 qPrintable(QString::number(cut)));
    // A copy of the build before, whose hash was of another kind: all but the hash comes back.
    const QByteArray magic = "Quillmere recovery copy 3\n";
    // Makes sure the encoder writes exactly this first line, since the next step cuts off that
    // many bytes and puts the earlier line in their place.
    QVERIFY(bytes.startsWith(magic));
    // Only the first line differs; the bytes after it still contain the hash, so it is the version
    // line that must make the decoder leave the hash out.
    const QByteArray earlier = "Quillmere recovery copy 2\n" + bytes.sliced(magic.size());
    RecoveredPage withoutHash = original;
    withoutHash.stamp.hash.clear();
    QCOMPARE(documents::DecodeRecoveredPage(earlier), std::optional<RecoveredPage>(withoutHash));
}

void TestRecovery::copyFollowsTheDocument()
{
    // This test waits on the real timers, hence the long timeouts; the tests with a TestClock step
    // the time themselves.
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeFileBytes(path, "abc\r\n"));
    MainFixture f(path);
    QVERIFY(copiesOnDisk().isEmpty()); // unchanged: no copy
    // Nothing is selected, so the text goes in at the cursor, which starts at the top: "abc"
    // becomes "表abc". The cursor ends up behind the new text, which is why the later "x" gives
    // "表xabc".
    TextArea(f.activeEdit()).setSelectedText(QStringLiteral("表"));
    // Written once the text has rested.
    QTRY_COMPARE_WITH_TIMEOUT(copiesOnDisk().size(), 1, 10000);
    const QString file = recoveryFile(copiesOnDisk().constFirst());
    const std::optional<RecoveredPage> copy = readCopy(file);
    QVERIFY(copy);
    QCOMPARE(copy->caption, path);
    QCOMPARE(copy->text, QStringLiteral("表abc\r\n"));
    QVERIFY(copy->stamp.known);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // The folder too is the user's alone: the names of the copies name the user's pages.
    QCOMPARE(::stat(QFile::encodeName(documents::RecoveryFolder()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    // Not taken for a leftover while this program runs.
    QVERIFY(documents::FindLeftoverCopies().isEmpty());

    // More typing: the copy follows.
    TextArea(f.activeEdit()).setSelectedText(QStringLiteral("x"));
    // Read from the same file name as before: the newer copy has to replace the first one, not
    // appear beside it.
    QTRY_COMPARE_WITH_TIMEOUT(readCopy(file)->text, QStringLiteral("表xabc\r\n"), 10000);
    // Saved: gone.
    f.trigger("mnuFileSaveOver");
    // Checked without waiting, so the copy must be gone by the time the save command returns.
    QVERIFY(!QFile::exists(file));
    QVERIFY(copiesOnDisk().isEmpty());
}

void TestRecovery::copyGoesWithTheWindow_data()
{
    // The test reads these strings: "undo" is matched whole, and otherwise the ending "Yes" picks
    // the answer to the question asked on closing.
    QTest::addColumn<QString>("how");
    QTest::newRow("closed without saving") << "close, No";
    QTest::newRow("closed with saving") << "close, Yes";
    QTest::newRow("changes undone") << "undo";
}

void TestRecovery::copyGoesWithTheWindow()
{
    QFETCH(QString, how);
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeFileBytes(path, "abc\r\n"));
    MainFixture f(path);
    frmDocument* doc = qobject_cast<frmDocument*>(f.activeChild()->widget());
    TextArea(doc->txtText).setSelectedText(QStringLiteral("x"));
    // Writes the copy without waiting for the text to rest, and returns its path.
    const QString file = documents::WriteRecoveryCopyNow(doc);
    QVERIFY(QFile::exists(file));
    if (how == QLatin1String("undo")) {
        // There was one edit, so one undo brings the document back to its unmodified state, and
        // that alone must remove the copy.
        doc->txtText->document()->undo();
        QVERIFY(!doc->txtText->document()->isModified());
    } else {
        // Queued before close(), because the question comes up while close() is still running.
        dialogs().answerQuestion(how.endsWith(u"Yes") ? Answer::Yes : Answer::No);
        QVERIFY(f.activeChild()->close());
        QCoreApplication::processEvents();
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY(copiesOnDisk().isEmpty());
    // Only the answer Yes may reach the page's own file; No and undo leave its bytes as they were.
    QCOMPARE(readFileBytes(path), how == QLatin1String("close, Yes") ? "xabc\r\n" : "abc\r\n");
}

void TestRecovery::leftoverCopiesOffered_data()
{
    QTest::addColumn<QString>("choice"); // "all", "first", "later"
    QTest::newRow("both opened") << "all";
    QTest::newRow("one opened, the other discarded") << "first";
    QTest::newRow("later: both kept for the next start") << "later";
}

void TestRecovery::leftoverCopiesOffered()
{
    QFETCH(QString, choice);
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeFileBytes(path, "old\r\n"));
    RecoveredPage first = page(path, QStringLiteral("typed before the crash\r\n"));
    // Taken after "old" was written, so the stamp matches the file on disk. That is what lets the
    // save further down go through without asking about a change made by someone else.
    first.stamp = platform::StampFile(path);
    first.format = {platform::PageEncoding::Utf8, false};
    leaveCopy(QStringLiteral("run-ZZZZZZ"), 1, first);
    // The text starts with an empty line and an indented one, so the list must skip the first and
    // trim the second to show "untitled".
    leaveCopy(QStringLiteral("run-BBBBBB"), 3,
              page(QStringLiteral("新規作成.htm"), "\r\n  untitled\r\nsecond line\r\n"));
    // The older copy is listed first, though its name sorts last.
    QFile older(recoveryFile(QStringLiteral("run-ZZZZZZ-1.qmrecovery")));
    // setFileTime works only on an open file, so the copy is opened just to date it a minute back.
    QVERIFY(older.open(QIODevice::ReadWrite));
    QVERIFY(older.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                              QFileDevice::FileModificationTime));
    older.close();

    MainFixture f(QStringLiteral("none"));
    // A copy of this very program is no leftover.
    frmDocument* live = f.newDocument(QStringLiteral("live"));
    TextArea(live->txtText).setSelectedText(QStringLiteral("x"));
    const QString liveCopy = documents::WriteRecoveryCopyNow(live);
    QVERIFY(!liveCopy.isEmpty());

    // Read now, since the recovery below may remove this copy, and the expected list entry
    // contains its time.
    const QDateTime untitledTime =
        QFileInfo(recoveryFile(QStringLiteral("run-BBBBBB-3.qmrecovery"))).lastModified();
    QStringList listed;
    // Set up before RecoverAfterCrash, which shows the dialog and does not return until it is
    // closed. The entries are collected before a button is clicked.
    dialogs().driveModal([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstRecovered"));
        QVERIFY(list);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        if (choice == QLatin1String("first"))
            list->item(1)->setCheckState(Qt::Unchecked);
        // With "first", row 1, the untitled page, has been unticked, so cmdOpen opens only the
        // saved page and discards the other copy.
        const char* button = choice == QLatin1String("later") ? "cmdLater" : "cmdOpen";
        dialog.findChild<QPushButton*>(QLatin1String(button))->click();
    });
    documents::RecoverAfterCrash(*f.main);
    QCOMPARE(dialogs().pending(), 0);
    // An untitled page by its first line and the time of its copy.
    QCOMPARE(listed, QStringList({path, QStringLiteral("新規作成.htm「untitled」 ") +
                                            untitledTime.toString(u"yyyy/MM/dd HH:mm:ss")}));
    QVERIFY(dialogs().shown.constFirst().kind == ScriptedDialogs::Shown::Modal);

    const int opened = choice == QLatin1String("all")     ? 2
                       : choice == QLatin1String("first") ? 1
                                                          : 0;
    // The 1 is the live page opened before the recovery; recovered pages come after it in list
    // order, so the older copy is child 1.
    QCOMPARE(f.children().size(), 1 + opened);
    if (opened > 0) {
        QMdiSubWindow* child = f.children().at(1);
        auto* doc = qobject_cast<frmDocument*>(child->widget());
        QCOMPARE(doc->windowTitle(), path);
        QCOMPARE(TextArea(doc->txtText).text(), first.text);
        // The recovered text is not in the file yet, so the page must count as changed, or closing
        // it would lose the text without a question.
        QVERIFY(doc->txtText->document()->isModified());
        QCOMPARE(doc->page().format, first.format);
        // Saved where it belongs, without a question: the file is as it was read.
        QVERIFY(documents::SaveChildOver(*f.main, child));
        QCOMPARE(readFileBytes(path), QByteArray("typed before the crash\r\n"));
    }
    if (opened > 1) {
        QCOMPARE(f.children().at(2)->windowTitle(), QStringLiteral("新規作成.htm"));
        QCOMPARE(TextArea(f.activeEdit()).text(),
                 QStringLiteral("\r\n  untitled\r\nsecond line\r\n"));
    }
    // What is left on disk: the live copy, the opened unsaved page's own new copy, and, when
    // put off, the two leftovers.
    QStringList left = copiesOnDisk();
    left.removeAll(QFileInfo(liveCopy).fileName());
    // With "all", the page with a path was saved above and so has no copy any more, which leaves
    // only the untitled page's. With "first", one was saved and the other discarded, which leaves
    // none.
    QCOMPARE(left.size(), choice == QLatin1String("later") ? 2 : opened > 1 ? 1 : 0);
    // A run's lock file goes together with its last copy and stays as long as a copy of that run
    // is put off.
    QCOMPARE(QFile::exists(recoveryFile(QStringLiteral("run-ZZZZZZ.lock"))),
             choice == QLatin1String("later"));
    QCOMPARE(documents::FindLeftoverCopies().size(), choice == QLatin1String("later") ? 2 : 0);
}

void TestRecovery::leftoverBackupOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes puts the old bytes back") << int(Answer::Yes);
    QTest::newRow("No throws the backup away") << int(Answer::No);
    QTest::newRow("Cancel asks again next time") << int(Answer::Cancel);
}

void TestRecovery::leftoverBackupOffered()
{
    QFETCH(int, answer);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
    // A file with a second link is saved in place; the saver is killed before the cut.
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    // 50 lines of 17 bytes make 850. The new text has only 12, so a saver killed before ftruncate
    // leaves those 12 bytes followed by the old bytes from the 13th on.
    const QByteArray old = QByteArray("<P>old line</P>\r\n").repeated(50);
    QVERIFY(writeFileBytes(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(g_dir->filePath(QStringLiteral("twin.htm"))).constData()),
             0);
    QProcess saver;
    // strace runs the saver and kills it at its ftruncate call, a moment that a kill sent from
    // here could not hit reliably.
    startSaverWithFault(saver, QStringLiteral(QM_SAVE_BYTES),
                        QStringLiteral("ftruncate:signal=KILL"), path);
    QVERIFY(saver.waitForStarted());
    saver.write("<P>new</P>\r\n");
    saver.closeWriteChannel();
    QVERIFY(saver.waitForFinished());
    // A normal exit would mean that ftruncate was never reached and the file was not saved in
    // place, so the rest would test nothing.
    QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
    const QByteArray torn = readFileBytes(path);
    QVERIFY(torn != old && torn.startsWith("<P>new</P>\r\n"));

    MainFixture f(QStringLiteral("none"));
    dialogs().answerQuestion(Answer(answer));
    // Only Yes ends with a message, which tells where the torn version was put.
    if (answer == int(Answer::Yes))
        dialogs().expectMessage();
    documents::RecoverAfterCrash(*f.main);
    QCOMPARE(dialogs().pending(), 0);
    QVERIFY(dialogs().shown.constFirst().text.startsWith(
        QStringLiteral("「%1」を保存している途中で").arg(path)));

    const QString tornCopy = path + QStringLiteral(".保存中断");
    QCOMPARE(readFileBytes(path), answer == int(Answer::Yes) ? old : torn);
    // Putting the old bytes back overwrites the page, so what the crash left there is first kept
    // under this name; with No and Cancel the page is not touched.
    QCOMPARE(QFile::exists(tornCopy), answer == int(Answer::Yes));
    if (answer == int(Answer::Yes)) {
        QCOMPARE(readFileBytes(tornCopy), torn);
        QVERIFY(dialogs().messages().constFirst().endsWith(tornCopy));
    }
    // Yes and No both use up the backup; after Cancel it must still be found at the next start.
    QCOMPARE(platform::FindLeftoverBackups().size(), answer == int(Answer::Cancel) ? 1 : 0);
}

namespace
{
// The recovery copies go by this clock while it lives.
class TestClock
{
public:
    // The clock function holds a pointer to this object, so the destructor has to take it back.
    // Tests declare the clock before MainFixture, so the window is destroyed first and never
    // outlives the clock it goes by.
    TestClock()
    {
        documents::SetRecoveryClock([this] { return m_ms; });
    }
    ~TestClock() { documents::SetRecoveryClock({}); }
    // Moves on, and writes what is due by then.
    void advance(qint64 ms)
    {
        // The time moves first, so a copy that falls due exactly at the new time is written by
        // this call.
        m_ms += ms;
        documents::WriteDueRecoveryCopies();
    }

private:
    qint64 m_ms = 1000000;
};
} // namespace

void TestRecovery::copyWrittenWhileTypingWithoutPause()
{
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeFileBytes(path, "abc\r\n"));
    TestClock clock;
    MainFixture f(path);
    // A key each second: the text never rests for two.
    for (int second = 1; second <= 30; ++second) {
        // The key comes before the second passes, so the first change is 29 seconds old after
        // round 29 and 30 seconds old after round 30. The copy must appear only in the last round,
        // with all 30 letters in it.
        TextArea(f.activeEdit()).setSelectedText(QStringLiteral("x"));
        clock.advance(1000);
        if (second < 30)
            QVERIFY2(copiesOnDisk().isEmpty(), qPrintable(QString::number(second)));
    }
    QCOMPARE(copiesOnDisk().size(), 1);
    QCOMPARE(readCopy(recoveryFile(copiesOnDisk().constFirst()))->text,
             QString(30, u'x') + QStringLiteral("abc\r\n"));
}

void TestRecovery::stateFolderFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("told");    // the copies cannot be written meanwhile
    QTest::addColumn<bool>("oldKept"); // the previous copy stays meanwhile
    QTest::newRow("full") << "full" << true << true;
    // The next copy gets a new name; the old one stays until that one is whole.
    QTest::newRow("full, and the run's lock file lost") << "full, lock lost" << true << true;
    QTest::newRow("read-only") << "read-only" << true << true;
    // Made again at once: nothing to tell.
    QTest::newRow("missing") << "missing" << false << false;
    QTest::newRow("replaced by a file") << "file" << true << false;
}

void TestRecovery::stateFolderFaults()
{
    QFETCH(QString, fault);
    QFETCH(bool, told);
    QFETCH(bool, oldKept);
    const QString state = platform::StateFolder();
    // Declared before the clock and the window, so the file system is still mounted while the
    // window closes.
    std::optional<SmallDisk> disk;
    const bool full = fault.startsWith(QLatin1String("full"));
    if (full || fault == QLatin1String("read-only")) {
        QVERIFY(QDir().mkpath(state));
        // Mounted over the state folder before the window opens, so everything written there lands
        // on the small disk. Where mounting is not possible, these rows are skipped.
        disk.emplace(state, 256);
        if (!disk->isMounted())
            QSKIP("cannot mount a small file system here");
    }
    const QString path = g_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeFileBytes(path, "abc\r\n"));
    TestClock clock;
    MainFixture f(path);
    // Each call types and then lets exactly the resting time pass, so one attempt to write is due
    // per call. The texts add up at the cursor: "one" and "two" give "onetwoabc".
    const auto type = [&](const QString& text) {
        TextArea(f.activeEdit()).setSelectedText(text);
        clock.advance(documents::RecoveryRestMs);
    };
    type(QStringLiteral("one"));
    QCOMPARE(copiesOnDisk().size(), 1);
    // The fault comes only after this first good copy, so the test can see whether a failed write
    // damages it.
    const QString first = recoveryFile(copiesOnDisk().constFirst());

    if (full) {
        if (fault.endsWith(QLatin1String("lock lost"))) {
            const QStringList locks =
                QDir(documents::RecoveryFolder()).entryList({QStringLiteral("*.lock")});
            QCOMPARE(locks.size(), 1);
            // Without its lock file the run can no longer count on its old copy name; the check
            // for a single copy near the end shows that the old one was removed once the new one
            // was whole.
            QVERIFY(QFile::remove(recoveryFile(locks.constFirst())));
        }
        QVERIFY(disk->fill());
    } else if (fault == QLatin1String("read-only")) {
        QVERIFY(disk->setReadOnly(true));
    } else {
        // "missing" stops here, and the folder can simply be made again. For "file", a plain file
        // then takes the folder's place, so making it fails until that file is removed.
        QVERIFY(QDir(state).removeRecursively());
        if (fault == QLatin1String("file"))
            QVERIFY(writeFileBytes(state, "not a folder"));
    }
    if (told)
        dialogs().expectMessage();
    type(QStringLiteral("two"));
    QCOMPARE(dialogs().pending(), 0);
    QCOMPARE(dialogs().messages(),
             told ? QStringList{documents::RecoveryFailedMessage()} : QStringList());
    // Still the text from before the fault: the failed write must not have cut or emptied the copy
    // that was there.
    if (oldKept)
        QCOMPARE(readCopy(first)->text, QStringLiteral("oneabc\r\n"));
    // Tried again at each change, and after a while without one; told only once.
    type(QStringLiteral("three"));
    clock.advance(documents::RecoveryLatestMs);
    // No second message was queued, so being told again at "three" or at the later retry would
    // show up here.
    QCOMPARE(dialogs().messages().size(), told ? 1 : 0);
    if (oldKept)
        QCOMPARE(readCopy(first)->text, QStringLiteral("oneabc\r\n"));

    // Room again: written a while later even without a change, the whole text in one copy.
    if (full)
        disk->makeRoom();
    else if (fault == QLatin1String("read-only"))
        QVERIFY(disk->setReadOnly(false));
    else if (fault == QLatin1String("file"))
        QVERIFY(QFile::remove(state));
    // Nothing is typed after the fault is lifted, so this write comes from the retry alone. For
    // "missing" there was nothing to lift, and the copy is already up to date.
    clock.advance(documents::RecoveryLatestMs);
    QCOMPARE(copiesOnDisk().size(), 1);
    QCOMPARE(readCopy(recoveryFile(copiesOnDisk().constFirst()))->text,
             QStringLiteral("onetwothreeabc\r\n"));
    // Shows that ordinary writing works again after the fault and replaces the copy instead of
    // adding a second one.
    type(QStringLiteral("four"));
    QCOMPARE(copiesOnDisk().size(), 1);
    QCOMPARE(readCopy(recoveryFile(copiesOnDisk().constFirst()))->text,
             QStringLiteral("onetwothreefourabc\r\n"));
    QCOMPARE(dialogs().messages().size(), told ? 1 : 0);
    f.trigger("mnuFileSaveOver");
    // Saving must clear the copy even after failed writes and a change of name, or the next start
    // would offer text that is already saved.
    QVERIFY(copiesOnDisk().isEmpty());
}

QUILLMERE_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
