// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/app/frmMain.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Dialogs.h"
#include "support/CoreSupport.h"

#include <QList>
#include <QTest>
#include <functional>
#include <memory>

class DocumentTextEdit;
class frmDocument;
class QMdiSubWindow;

// Answers every message box and file dialog of a test from a script. A dialog the test did
// not script fails the test at once (and answers Cancel), instead of opening a modal box.
class ScriptedDialogs final : public platform::DialogHost
{
public:
    struct Shown {
        enum Kind { Message, Question, FileDialog, Modal } kind;
        QString text;                        // message or question text, or dialog caption
        platform::FileDialogRequest request; // for file dialogs
    };

    void expectMessage();
    void answerQuestion(platform::Answer answer);
    // A question answered after `whileOpen` ran, as if another program did something while the
    // user read it.
    void answerQuestionAfter(platform::Answer answer, std::function<void()> whileOpen);
    void chooseFile(const QString& path);
    void cancelFile();
    // A file dialog that runs `whileOpen` as if the user did something else meanwhile (another
    // program changes a file, the window is activated again), then is cancelled.
    void cancelFileAfter(std::function<void()> whileOpen);
    // The next modal dialog is shown, without a modal loop of its own, and handed to the
    // script, which must close it (a key, a button); one left open fails the test.
    void driveModal(std::function<void(QDialog&)> script);

    // What was shown since the last reset, in order.
    QList<Shown> shown;
    QStringList messages() const;
    int pending() const { return int(m_steps.size()); }
    void reset();

    void message(QWidget* owner, const QString& text) override;
    platform::Answer question(QWidget* owner, const QString& text) override;
    std::optional<QString> fileDialog(QWidget* owner,
                                      const platform::FileDialogRequest& request) override;
    int modal(QDialog& dialog) override;

private:
    struct Step {
        Shown::Kind kind;
        platform::Answer answer = platform::Answer::Cancel;
        std::optional<QString> file;
        std::function<void(QDialog&)> script;
        std::function<void()> whileOpen;
    };
    bool take(Shown::Kind kind, const QString& what, Step& step);
    QList<Step> m_steps;
};

ScriptedDialogs& dialogs();

// A fresh Module1 and main window for one test function.
struct MainFixture {
    explicit MainFixture(const QString& commandLine = QString(), bool load = true);
    // Several start-up files, as the command line names them.
    explicit MainFixture(const QStringList& startupFiles, bool load = true);
    ~MainFixture();
    Module1 module;
    std::unique_ptr<frmMain> main;

    // Shows the main window and makes it the active window, so that shortcuts reach it.
    void showActive();
    // A new untitled document window holding the text; it becomes the active child.
    frmDocument* newDocument(const QString& text);
    void trigger(const char* actionName);
    QList<QMdiSubWindow*> children() const;
    QMdiSubWindow* activeChild() const;
    // The text area of the active child, as a plain text edit, or null.
    DocumentTextEdit* activeEdit() const;
};

// A child window like the tool windows: a line edit, named txtText when `isTextArea` (as the
// colour mixer's code box), captioned as given ("TABLE Maker" stands for the Table Maker).
QMdiSubWindow* addToolChild(frmMain& main, const QString& caption, bool isTextArea);

// Clears the settings store of the program (it lives under a temporary XDG_CONFIG_HOME).
void clearSettings();

// A shell script in `folder` that appends its name and each of its arguments, one a line, to
// `record`: a stand-in for a program the desktop starts (xdg-open, say).
void writeRecorder(const QString& folder, const QString& name, const QString& record,
                   const QByteArray& interpreter = "/bin/sh");
// The lines a recorder wrote, none when it has not run.
QStringList recordedLines(const QString& record);

// Sends Japanese or other text as key events (QTest::keyClicks aborts on such text).
void typeText(QWidget* widget, const QString& text);

// While it lives, the given system call fails on one file in this very process: strace is
// attached to it and injects the fault into calls on that path only, as "read:error=EIO:when=2"
// says (the second read of the file fails). Not active when strace cannot attach.
class InjectedFault
{
public:
    InjectedFault(const QString& path, const QString& syscall, const QString& inject);
    ~InjectedFault();
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;
    bool isActive() const { return m_active; }

private:
    qint64 m_pid = 0;
    bool m_active = false;
};

// Sets up the offscreen platform, a temporary settings folder and the scripted dialogs, then
// runs the test object.
int runQuillmereTest(int argc, char** argv, QObject* test);

#define QUILLMERE_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestClass test;                                                                            \
        return runQuillmereTest(argc, argv, &test);                                                \
    }
