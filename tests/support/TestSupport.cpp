// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/platform/AppTitle.h"
#include "gui/documents/frmDocument.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace
{
// Set by runQuillmereTest only while the tests run; dialogs() dereferences it unchecked, so it
// must not be called outside that time.
ScriptedDialogs* g_dialogs = nullptr;

const char* kindName(ScriptedDialogs::Shown::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Shown::Message:
        return "message box";
    case ScriptedDialogs::Shown::Question:
        return "question";
    case ScriptedDialogs::Shown::FileDialog:
        return "file dialog";
    case ScriptedDialogs::Shown::Modal:
        return "modal dialog";
    }
    return "?";
}
} // namespace

ScriptedDialogs& dialogs()
{
    return *g_dialogs;
}

// The answer in this step is a filler: message() takes the step and reads nothing from it.
void ScriptedDialogs::expectMessage()
{
    m_steps.append(Step{Shown::Message, platform::Answer::Yes, std::nullopt, {}, {}});
}

void ScriptedDialogs::answerQuestion(platform::Answer answer)
{
    m_steps.append(Step{Shown::Question, answer, std::nullopt, {}, {}});
}

// whileOpen runs inside question(), before the answer is returned, so a test can change things
// while the caller is still waiting.
void ScriptedDialogs::answerQuestionAfter(platform::Answer answer, std::function<void()> whileOpen)
{
    m_steps.append(Step{Shown::Question, answer, std::nullopt, {}, std::move(whileOpen)});
}

void ScriptedDialogs::chooseFile(const QString& path)
{
    m_steps.append(Step{Shown::FileDialog, platform::Answer::Yes, path, {}, {}});
}

// The missing path is what cancels: fileDialog() returns the step's file and does not look at its
// answer.
void ScriptedDialogs::cancelFile()
{
    m_steps.append(Step{Shown::FileDialog, platform::Answer::Cancel, std::nullopt, {}, {}});
}

void ScriptedDialogs::cancelFileAfter(std::function<void()> whileOpen)
{
    m_steps.append(
        Step{Shown::FileDialog, platform::Answer::Cancel, std::nullopt, {}, std::move(whileOpen)});
}

// The script must close the dialog before it returns, or modal() fails the test.
void ScriptedDialogs::driveModal(std::function<void(QDialog&)> script)
{
    m_steps.append(Step{Shown::Modal, platform::Answer::Yes, std::nullopt, std::move(script), {}});
}

// Texts of message boxes alone, in the order shown. Unscripted ones are among them, as each dialog
// is recorded before its step is taken.
QStringList ScriptedDialogs::messages() const
{
    QStringList list;
    for (const Shown& s : shown) {
        if (s.kind == Shown::Message)
            list << s.text;
    }
    return list;
}

void ScriptedDialogs::reset()
{
    m_steps.clear();
    shown.clear();
}

// Steps are used strictly in the order they were scripted: only the first is looked at, and one of
// another kind is a failure even if a fitting one comes later. On failure the queue and step stay
// as they were. qFail records the failure but does not stop the code under test, so the callers
// return a cancelling answer to let it go on.
bool ScriptedDialogs::take(Shown::Kind kind, const QString& what, Step& step)
{
    if (m_steps.isEmpty() || m_steps.constFirst().kind != kind) {
        const QByteArray why = QByteArray("unscripted ") + kindName(kind) + ": " + what.toUtf8();
        QTest::qFail(why.constData(), __FILE__, __LINE__);
        return false;
    }
    step = m_steps.takeFirst();
    return true;
}

void ScriptedDialogs::message(QWidget*, const QString& text)
{
    shown.append(Shown{Shown::Message, text, {}});
    Step step;
    take(Shown::Message, text, step);
}

platform::Answer ScriptedDialogs::question(QWidget*, const QString& text)
{
    shown.append(Shown{Shown::Question, text, {}});
    Step step;
    if (!take(Shown::Question, text, step))
        return platform::Answer::Cancel;
    // Most steps carry no function, and calling an empty std::function throws.
    if (step.whileOpen)
        step.whileOpen();
    return step.answer;
}

// The request is kept in shown for the test to inspect; its name filter identifies the dialog in a
// failure message.
std::optional<QString> ScriptedDialogs::fileDialog(QWidget*,
                                                   const platform::FileDialogRequest& request)
{
    shown.append(Shown{Shown::FileDialog, {}, request});
    Step step;
    if (!take(Shown::FileDialog, request.nameFilter, step))
        return std::nullopt;
    if (step.whileOpen)
        step.whileOpen();
    return step.file;
}

// Shows the dialog without exec(), so no event loop of its own runs: the script acts on it
// directly and the result is read once it returns.
int ScriptedDialogs::modal(QDialog& dialog)
{
    shown.append(Shown{Shown::Modal, dialog.windowTitle(), {}});
    Step step;
    if (!take(Shown::Modal, dialog.windowTitle(), step))
        return QDialog::Rejected;
    dialog.show();
    step.script(dialog);
    if (dialog.isVisible()) {
        QTest::qFail("the modal dialog was left open", __FILE__, __LINE__);
        // Closed here so that it does not stay on screen for the tests that follow.
        dialog.reject();
    }
    return dialog.result();
}

// With load false the window is only constructed, and the test calls MDIForm_Load itself when it
// wants it.
MainFixture::MainFixture(const QString& commandLine, bool load)
{
    main = std::make_unique<frmMain>(module, commandLine);
    if (load)
        main->MDIForm_Load();
}

MainFixture::MainFixture(const QStringList& startupFiles, bool load)
{
    main = std::make_unique<frmMain>(module, startupFiles);
    if (load)
        main->MDIForm_Load();
}

// Looks for unused steps first, while the script is still there, then destroys the window and
// clears the script for the next fixture.
MainFixture::~MainFixture()
{
    if (dialogs().pending() > 0)
        QTest::qFail("a scripted dialog was never shown", __FILE__, __LINE__);
    // Close without the exit path's questions: a test that wants them closes the window itself.
    main.reset();
    // Events still queued are delivered before the reset, so a dialog they bring up is not
    // recorded in the next test.
    QApplication::processEvents();
    dialogs().reset();
}

// QVERIFY returns from this function only; the calling test goes on after a failure, already
// marked as failed.
void MainFixture::showActive()
{
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
}

frmDocument* MainFixture::newDocument(const QString& text)
{
    return documents::CreateDocumentWindow(*main, documents::UntitledName, text);
}

void MainFixture::trigger(const char* actionName)
{
    QAction* a = main->action(QString::fromLatin1(actionName));
    QVERIFY2(a, actionName);
    a->trigger();
}

// In creation order, so that an index keeps meaning the same child whichever one is active.
QList<QMdiSubWindow*> MainFixture::children() const
{
    return main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
}

QMdiSubWindow* MainFixture::activeChild() const
{
    return main->ActiveChild();
}

// Null without an active child, and also when the child has no DocumentTextEdit of that name: the
// QLineEdit addToolChild names "txtText" does not match.
DocumentTextEdit* MainFixture::activeEdit() const
{
    QMdiSubWindow* sub = activeChild();
    return sub ? sub->widget()->findChild<DocumentTextEdit*>(QStringLiteral("txtText")) : nullptr;
}

// Adds a child window holding a single line edit. isTextArea changes nothing but the edit's object
// name, for code that finds the text area by it.
QMdiSubWindow* addToolChild(frmMain& main, const QString& caption, bool isTextArea)
{
    auto* content = new QWidget;
    content->setWindowTitle(caption);
    auto* edit = new QLineEdit(content);
    edit->setObjectName(isTextArea ? QStringLiteral("txtText") : QStringLiteral("box"));
    edit->setGeometry(10, 10, 150, 24);
    content->resize(200, 60);
    return main.AddChild(content);
}

// Under runQuillmereTest this store lies in the temporary XDG_CONFIG_HOME. sync() writes the
// emptied store out at once.
void clearSettings()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, platform::AppTitle,
                    platform::AppTitle);
    store.clear();
    store.sync();
}

// Sends a press and release for each UTF-16 unit. The key is unknown and only the text is given,
// so input is tested rather than handling of particular keys.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

namespace
{
// Whether a tracer is attached to this process, from the kernel's own record: "TracerPid:" is 10
// characters long, so "TracerPid:\t4321" leaves "4321" and gives true, while "0" means none.
bool traced()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}
} // namespace

// Attaches strace to the test process itself and limits the fault to calls of syscall that concern
// path. A process can have only one tracer, so under a debugger or another strace nothing is
// started and the fault stays inactive.
InjectedFault::InjectedFault(const QString& path, const QString& syscall, const QString& inject)
{
    if (traced() || QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        return;
    QProcess strace;
    strace.setProgram(QStringLiteral("strace"));
    strace.setArguments({QStringLiteral("-p"), QString::number(QCoreApplication::applicationPid()),
                         QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-P"),
                         path, QStringLiteral("-e"), QStringLiteral("trace=") + syscall,
                         QStringLiteral("-e"), QStringLiteral("inject=") + inject});
    strace.setStandardErrorFile(QProcess::nullDevice());
    // Detached, since strace must outlive the local QProcess; the pid is kept for the destructor
    // to end it.
    if (!strace.startDetached(&m_pid))
        return;
    // Attached once the kernel names a tracer; strace that fails ends instead.
    QDeadlineTimer deadline(30000);
    // Signal 0 sends nothing and only tells whether strace still exists, which ends the wait early
    // when it could not attach.
    while (!traced() && !deadline.hasExpired() && ::kill(pid_t(m_pid), 0) == 0)
        QThread::msleep(5);
    m_active = traced();
}

// Waits until the tracer is gone, because a following InjectedFault would otherwise find this one
// still attached and give up.
InjectedFault::~InjectedFault()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    // Detached once no tracer is named any more.
    QDeadlineTimer deadline(30000);
    while (traced() && !deadline.hasExpired())
        QThread::msleep(5);
}

// Runs a test object in surroundings of its own. The environment is set before QApplication
// exists, as that chooses the platform plugin when constructed; a platform already named by the
// caller is kept. The temporary folders are declared before the application and so are removed
// after it.
int runQuillmereTest(int argc, char** argv, QObject* test)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Backups and recovery copies of the test's own.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    QApplication app(argc, argv);
    ScriptedDialogs scripted;
    g_dialogs = &scripted;
    platform::setDialogHost(&scripted);
    const int result = QTest::qExec(test, argc, argv);
    // Both pointers are cleared before scripted is destroyed at the end of this function.
    platform::setDialogHost(nullptr);
    g_dialogs = nullptr;
    return result;
}

// Writes an executable script that appends its own path and then each argument to record, one per
// line: run with x and y it adds three lines. The interpreter must be a shell.
void writeRecorder(const QString& folder, const QString& name, const QString& record,
                   const QByteArray& interpreter)
{
    QVERIFY(QDir().mkpath(folder));
    QFile script(folder + QLatin1Char('/') + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!" + interpreter + "\n");
    // The record's path stands between single quotes, so it must not contain one.
    script.write("printf '%s\\n' \"$0\" \"$@\" >> '" + QFile::encodeName(record) + "'\n");
    // Closed before anyone runs it: Linux refuses to execute a file that is open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner));
}

// Empty when no recorder has run, as the file does not exist then. Empty arguments are dropped:
// "a", "" and "b" come back as two lines.
QStringList recordedLines(const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
