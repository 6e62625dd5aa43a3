// SPDX-License-Identifier: GPL-3.0-or-later
// What the markup colours (View > タグに色を付ける) cost: opening a page into a maximized
// document window of a 1240 x 800 main window and typing into it, with the colours off and on
// in interleaved rounds. Main-thread processor time: per open (read, decode, fill, first paint)
// per repaint of the whole view, and per key (the key and the repaint it causes).
// Usage: bench_colours [PAGE...]; without pages, a one-line and a short-lines page of 120,000
// bytes.
#include "BenchSupport.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>

namespace
{

constexpr int Rounds = 15;
constexpr int Keys = 30;
constexpr qsizetype PageBytes = 120000;

// Numbered rows of a table of markup and Japanese prose in code page 932, CR LF after each
// (short lines) or only at the end (one line, as minified pages are), padded with ASCII to
// PageBytes.
QByteArray makePage(bool oneLine)
{
    const QString row = QStringLiteral(
        "<TR><TD class=\"day\">%1日（土）</TD><TD><A href=\"event.htm#a%1\">朝市</A>&amp;"
        "<B>ﾃﾞﾊﾟｰﾄ</B>の催し</TD></TR><!-- 週末 -->");
    const QByteArray end = QByteArrayLiteral("\r\n");
    QByteArray bytes;
    for (int n = 1;; ++n) {
        const QByteArray piece = platform::EncodeCp932(row.arg(n));
        if (bytes.size() + piece.size() + 2 * end.size() > PageBytes)
            break;
        bytes += oneLine ? piece : piece + end;
    }
    bytes += QByteArray(PageBytes - end.size() - bytes.size(), 'a');
    return bytes + end;
}

void press(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
}

struct Figures {
    double open, repaint, letter, backspace;
};

Figures measure(frmMain& main, const QString& path)
{
    Figures f{};
    double start = ThreadCpuMs();
    const documents::DocumentRead read = documents::ReadDocumentFile(path);
    frmDocument* doc = documents::CreateDocumentWindow(main, path, read.text);
    doc->parentWidget()->showMaximized();
    QApplication::processEvents();
    f.open = ThreadCpuMs() - start;

    QAbstractScrollArea* edit = doc->txtText;
    start = ThreadCpuMs();
    for (int i = 0; i < Keys; ++i)
        edit->viewport()->repaint();
    f.repaint = (ThreadCpuMs() - start) / Keys;
    edit->setFocus();
    QApplication::processEvents();
    // The caret at the end of the last text line: inside the long line of a one-line page.
    press(edit, Qt::Key_End, {}, Qt::ControlModifier);
    press(edit, Qt::Key_Left);
    start = ThreadCpuMs();
    for (int i = 0; i < Keys; ++i)
        press(edit, Qt::Key_A + i % 26, QString(QChar(u'a' + i % 26)));
    f.letter = (ThreadCpuMs() - start) / Keys;
    start = ThreadCpuMs();
    for (int i = 0; i < Keys; ++i)
        press(edit, Qt::Key_Backspace);
    f.backspace = (ThreadCpuMs() - start) / Keys;

    delete doc->parentWidget();
    QApplication::processEvents();
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        for (const bool oneLine : {true, false}) {
            const QString path = environment.dir.filePath(oneLine ? QStringLiteral("oneline.htm")
                                                                  : QStringLiteral("short.htm"));
            QFile file(path);
            const QByteArray bytes = makePage(oneLine);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return 1;
            paths.append(path);
        }
    }

    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.resize(1240, 800);
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        std::printf("main window not active\n");
    QAction* colours = main.action(QStringLiteral("mnuViewTagColor"));

    // [page][on] -> figures of each round
    std::map<std::pair<int, bool>, std::vector<Figures>> seen;
    for (int round = 0; round < Rounds; ++round) {
        for (int page = 0; page < paths.size(); ++page) {
            for (const bool on : {round % 2 == 0, round % 2 != 0}) {
                if (colours->isChecked() != on)
                    colours->trigger();
                seen[{page, on}].push_back(measure(main, paths.at(page)));
            }
        }
    }
    std::printf("medians of %d interleaved rounds, main-thread CPU ms: colours off / on (ratio)\n",
                Rounds);
    for (int page = 0; page < paths.size(); ++page) {
        const auto row = [&](const char* what, double Figures::*field) {
            std::vector<double> off, on;
            for (const Figures& f : seen[{page, false}])
                off.push_back(f.*field);
            for (const Figures& f : seen[{page, true}])
                on.push_back(f.*field);
            std::printf("%-12s %-22s %8.3f / %8.3f (%.2f x)\n",
                        qPrintable(QFileInfo(paths.at(page)).fileName()), what, median(off),
                        median(on), median(on) / median(off));
        };
        row("open", &Figures::open);
        row("repaint of the view", &Figures::repaint);
        row("letter + repaint", &Figures::letter);
        row("Backspace + repaint", &Figures::backspace);
    }
    return 0;
}
