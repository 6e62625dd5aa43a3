// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a table of 25 rows by 200 columns into a new document window, end to end: the
// markup, the window, the one edit and the events that show it; beside it the floor, the same
// markup given to a text document that no view lays out.
#include "BenchSupport.h"
#include "gui/app/frmMain.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"
#include "gui/markup/TableWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);

    QStringList cells;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 200; ++c)
            cells << QStringLiteral("値%1-%2").arg(r).arg(c);
    }

    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.show();
    app.processEvents();

    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = ThreadCpuMs();
        frmDocument* doc =
            markup::WriteTableMarkup(main, QStringLiteral("1"), 25, 200,
                                     [&](int r, int c) { return cells.at(r * 200 + c); });
        app.processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(ThreadCpuMs() - cpuStart);
        doc->txtText->document()->setModified(false);
        delete doc->parentWidget();
        app.processEvents();
    }
    ReportTimes("25 x 200 table into a new window", times);
    ReportTimes("  processor time", cpu);

    const QString markup = markup::TableMarkupText(
        QStringLiteral("1"), 25, 200, [&](int r, int c) { return cells.at(r * 200 + c); });
    std::vector<double> floor;
    for (int i = 0; i < 21; ++i) {
        QTextDocument document;
        const double cpuStart = ThreadCpuMs();
        document.setPlainText(markup);
        floor.push_back(ThreadCpuMs() - cpuStart);
    }
    ReportTimes("floor: setPlainText into a document without layout, processor time", floor);
    std::sort(cpu.begin(), cpu.end());
    std::sort(floor.begin(), floor.end());
    std::printf("table / floor (medians of processor time): %.2f\n",
                cpu[cpu.size() / 2] / floor[floor.size() / 2]);
    return 0;
}
