// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into a document window: a page whose text is one line of about 86,000 characters
// (a minified page) against the same amount of text in short lines. Per key: the key event
// and the repaint it causes; also the caret keys, Save-over (Ctrl+L) of the page, an idle
// two seconds with the caret blinking, opening the page, and writing its recovery copy; each
// without and with the markup in colour, and with typing help on. With --preview, each page
// is also in a live preview that headless Chromium (when on PATH) shows and polls.
#include "gui/app/LivePreview.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/Recovery.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

const QString Unit =
    QStringLiteral("みどり町は県の北西部に位置し、<B>豊かな自然</B>と古い町並みが残る静かな町です。"
                   "<A href=\"spot.htm\">観光スポット</A>｜Open 9:00-17:00, tel 012-345-6789. ");

QString oneLinePage()
{
    QString text = QStringLiteral("<P>");
    while (text.size() < 85800)
        text += Unit;
    text.truncate(85800);
    return text + QStringLiteral("\r\n");
}

QString shortLinesPage()
{
    QString text;
    for (int i = 0; text.size() < 85800; ++i)
        text += Unit.mid(i % 40, 30) + QStringLiteral("\r\n");
    return text;
}

struct Stats {
    double median, p90;
};

Stats stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One key through the event system, then the repaint it asked for.
double press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {})
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

bool g_preview = false;

// A browser showing the document's live preview, polling it as a user's would.
void startBrowser(QProcess& browser, const QUrl& url, const QString& profile)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        std::printf("chromium not found: a preview without a browser\n");
        return;
    }
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--no-proxy-server"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--remote-debugging-port=0"),
                        QStringLiteral("--user-data-dir=") + profile};
    if (geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    browser.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start(chromium, args << url.toString(QUrl::FullyEncoded));
    // Let it load the page and settle into polling.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3000)
        QTest::qWait(20);
}

void run(frmMain& main, const QString& path, const char* name, const QString& page)
{
    std::vector<double> open;
    frmDocument* doc = nullptr;
    for (int i = 0; i < 7; ++i) {
        if (doc)
            delete doc->parentWidget();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        doc = documents::CreateDocumentWindow(main, path, page);
        doc->parentWidget()->showMaximized();
        QApplication::processEvents();
        open.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::unique_ptr<LivePreview> preview;
    QProcess browser;
    if (g_preview) {
        preview = std::make_unique<LivePreview>(main);
        startBrowser(browser, preview->open(doc), QFileInfo(path).absolutePath() + "/profile");
    }
    QWidget* edit = doc->txtText;
    edit->setFocus();
    QApplication::processEvents();
    // The caret at the end of the last text line: inside the long line of the one-line page.
    press(edit, Qt::Key_End, {}, Qt::ControlModifier);
    press(edit, Qt::Key_Left);

    std::vector<double> keys, backspace, caret, save, copy;
    for (int i = 0; i < 31; ++i)
        keys.push_back(press(edit, Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26))));
    for (int i = 0; i < 31; ++i)
        backspace.push_back(press(edit, Qt::Key_Backspace));
    for (int i = 0; i < 31; ++i)
        caret.push_back(press(edit, i % 2 ? Qt::Key_Right : Qt::Key_Left));
    // The recovery copy, as the 30 s limit writes it in the middle of typing; last, so that
    // the writing back of its bytes cannot slow the keys above.
    press(edit, Qt::Key_A, QStringLiteral("a"));
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer timer;
        timer.start();
        documents::WriteRecoveryCopyNow(doc);
        copy.push_back(timer.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer timer;
        timer.start();
        documents::SaveOver(main);
        QApplication::processEvents();
        save.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double cpu0 = cpuMs();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QTest::qWait(20);
    const double idleCpu = cpuMs() - cpu0;

    const auto show = [name](const char* what, const Stats& s) {
        std::printf("%-24s %-22s median %7.2f ms, 90th %7.2f ms\n", name, what, s.median, s.p90);
    };
    show("open", stats(open));
    show("letter + repaint", stats(keys));
    show("Backspace + repaint", stats(backspace));
    show("Left/Right + repaint", stats(caret));
    show("Save-over", stats(save));
    show("recovery copy", stats(copy));
    std::printf("%-24s %-22s %7.2f ms CPU in 2 s\n", name, "idle, caret blinking", idleCpu);
    if (browser.state() != QProcess::NotRunning) {
        browser.kill();
        browser.waitForFinished();
    }
    delete doc->parentWidget();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_preview = app.arguments().contains(QStringLiteral("--preview"));
    std::printf("%s\n", g_preview ? "with a live preview" : "without a live preview");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.path().toLocal8Bit());
    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.resize(1280, 1000);
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        std::printf("main window not active: no caret blink\n");
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    run(main, path, "one line", oneLinePage());
    run(main, path, "short lines", shortLinesPage());
    // The same with the markup in colour (View > タグに色を付ける).
    main.action(QStringLiteral("mnuViewTagColor"))->trigger();
    run(main, path, "one line, colours", oneLinePage());
    run(main, path, "short lines, colours", shortLinesPage());
    // Colours off again and typing help on (View > 入力補完): the key path with the
    // completer watching and the tokenizer's states kept without painting.
    main.action(QStringLiteral("mnuViewTagColor"))->trigger();
    main.action(QStringLiteral("mnuViewCompletion"))->trigger();
    run(main, path, "one line, completion", oneLinePage());
    run(main, path, "short lines, completion", shortLinesPage());
    return 0;
}
