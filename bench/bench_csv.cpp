// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV conversion end to end, through the main window's command with the file dialog
// answered at once: a 25 x 200 file of about 120 KB into a new document window, and a file of
// 300 MB in short lines that passes the row limit (made in a temporary folder, then removed).
// `bench_csv large` runs only the second, so that its peak memory can be read on its own.
#include "BenchSupport.h"
#include "core/platform/Files.h"
#include "core/tools/CsvTable.h"
#include "core/tools/FilePieces.h"
#include "core/tools/ValueReader.h"
#include "gui/app/frmMain.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Dialogs.h"
#include "gui/tools/CsvCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

// Every file dialog chooses the one file.
class ChooseFile final : public platform::DialogHost
{
public:
    QString path;
    void message(QWidget*, const QString&) override {}
    platform::Answer question(QWidget*, const QString&) override { return platform::Answer::No; }
    std::optional<QString> fileDialog(QWidget*, const platform::FileDialogRequest&) override
    {
        return path;
    }
    int modal(QDialog&) override { return 0; }
};

bool writeFile(const QString& path, const QByteArray& piece, qint64 times)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 i = 0; i < times; ++i) {
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QTemporaryDir& dir = environment.dir;
    const bool largeOnly = argc > 1 && qstrcmp(argv[1], "large") == 0;
    // The large file's size in MB; another size shows whether memory grows with it.
    const qint64 largeMb = largeOnly && argc > 2 ? QByteArray(argv[2]).toLongLong() : 300;

    ChooseFile host;
    platform::setDialogHost(&host);
    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.show();
    app.processEvents();

    if (!largeOnly) {
        // 25 lines of 200 values, a quoted Shift_JIS address with a comma and a long number in
        // turn: about 120 KB.
        const QByteArray address(
            "\"\x93\x8c\x8b\x9e\x93\x73\x90\xe7\x91\xe3\x93\x63\x8b\xe6, 1-2-3\"");
        QByteArray line;
        for (int c = 0; c < 200; ++c) {
            line += c % 2 == 0 ? address : QByteArray("1234567890123456789012");
            line += c < 199 ? "," : "\r\n";
        }
        host.path = dir.filePath(QStringLiteral("table.csv"));
        if (!writeFile(host.path, line, 25))
            return 1;
        std::printf("25 x 200 file: %lld bytes\n", static_cast<long long>(line.size() * 25));
        std::vector<double> times;
        std::vector<double> cpu;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = ThreadCpuMs();
            tools::ConvertCsvFile(main);
            app.processEvents();
            times.push_back(timer.nsecsElapsed() / 1e6);
            cpu.push_back(ThreadCpuMs() - cpuStart);
            auto* doc = qobject_cast<frmDocument*>(main.ActiveChild()->widget());
            if (!doc)
                return 1;
            doc->txtText->document()->setModified(false);
            delete doc->parentWidget();
            app.processEvents();
        }
        ReportTimes("25 x 200 CSV into a new window", times);
        ReportTimes("  processor time", cpu);
        // What comes before the window: open, read, decode and convert.
        times.clear();
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer timer;
            timer.start();
            QFile file;
            if (!platform::OpenRegularFile(file, host.path))
                return 1;
            tools::FilePieces pieces(file);
            tools::ValueReader reader([&pieces] { return pieces.next(); });
            if (!std::holds_alternative<tools::CsvTable>(tools::CsvToTable(reader)))
                return 1;
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        ReportTimes("  of which reading it into a table", times);
    }

    // Lines of three short values: the 26th row ends the conversion.
    host.path = dir.filePath(QStringLiteral("large.csv"));
    const QByteArray shortLine("1,22,333\r\n");
    const qint64 lines = largeMb * 1000 * 1000 / shortLine.size();
    if (!writeFile(host.path, shortLine, lines))
        return 1;
    const int windows = int(main.mdiArea()->subWindowList().size());
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        tools::ConvertCsvFile(main);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (main.mdiArea()->subWindowList().size() != windows)
        return 1; // it must make no table
    std::printf("large file: %lld bytes\n", static_cast<long long>(lines * shortLine.size()));
    ReportTimes("large CSV past the row limit", times);
    QFile::remove(host.path);
    platform::setDialogHost(nullptr);
    return 0;
}
