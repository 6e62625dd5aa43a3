// Writing a table of 25 rows by 200 columns into a new document window, end to end: the
// markup, the window, the one edit and the events that show it.
#include "app/frmMain.h"
#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "markup/TableWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());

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

    // Wall time, and the processor time of this thread: on a shared machine the second leaves
    // out the time the thread waited for a processor.
    const auto cpuMs = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        frmDocument* doc =
            markup::WriteTableMarkup(main, QStringLiteral("1"), 25, 200,
                                     [&](int r, int c) { return cells.at(r * 200 + c); });
        app.processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
        doc->txtText->document()->setModified(false);
        delete doc->parentWidget();
        app.processEvents();
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("25 x 200 table into a new window: median %.2f ms (min %.2f, max %.2f); "
                "processor time median %.2f ms\n",
                times[times.size() / 2], times.front(), times.back(), cpu[cpu.size() / 2]);
    return 0;
}
