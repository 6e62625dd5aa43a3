// SPDX-License-Identifier: GPL-3.0-or-later
// Handing many files over to the program already running: a later start sends the paths over
// the real local socket, and the running program opens a document window for each, as Main
// wires it. The time runs from the send to the last window open; a linear hand-over takes
// about ten times as long for ten times the files.
// Usage: bench_handover [COUNT]…   (default 1000 2000 5000 10000)
#include "BenchSupport.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/frame/Module1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1000, 2000, 5000, 10000};

    const QString folder = environment.dir.filePath(QStringLiteral("pages"));
    QDir().mkpath(folder);
    const int most = *std::max_element(counts.cbegin(), counts.cend());
    QStringList all;
    for (int i = 0; i < most; ++i) {
        const QString path = folder + QStringLiteral("/page%1.htm").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("<P>\x83\x79\x81\x5b\x83\x57 " + QByteArray::number(i) + "</P>\r\n");
        all << path;
    }

    for (const int count : std::as_const(counts)) {
        Module1 module;
        frmMain main(module, QStringLiteral("none"));
        main.MDIForm_Load();
        main.show();
        const qsizetype before = main.mdiArea()->subWindowList().size();
        const QString socket = environment.dir.filePath(QStringLiteral("hand-over"));
        SingleInstance instance(socket);
        if (instance.start({}, false) != SingleInstance::Role::Serving)
            return 1;
        QObject::connect(&instance, &SingleInstance::filesArrived, &main,
                         [&main](const QStringList& files) { documents::OpenFiles(main, files); });

        const QStringList files = all.mid(0, count);
        QElapsedTimer timer;
        timer.start();
        bool taken = false;
        std::atomic<bool> answered = false;
        std::thread later([&] {
            taken = HandOverFiles(socket, files, 600000);
            answered = true;
        });
        while (main.mdiArea()->subWindowList().size() < before + count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double opened = timer.nsecsElapsed() / 1e6;
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        later.join();
        std::printf("hand over %5d files: %9.1f ms to the last window (%.3f ms a file)%s\n", count,
                    opened, opened / count, taken ? "" : ", the sender gave up");
        std::fflush(stdout);
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            delete sub;
    }
    return 0;
}
