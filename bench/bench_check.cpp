// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a page: libtidy, the link checks and the mapping back to lines, on the pages named
// on the command line (decoded as the editor opens them; their links looked up beside them),
// or on two 120,000-byte pages of its own: one line, and short lines. Then the largest text
// that is checked at all, which the window checks off its own thread.
// Usage: bench_check [PAGE...]
#include "BenchSupport.h"
#include "core/markup/PageCheck.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace
{

struct Page {
    QString name;
    QString text;
    QString folder;
    platform::PageEncoding encoding = platform::PageEncoding::Cp932;
};

// Japanese prose with markup and a link, repeated to 120,000 bytes in code page 932.
QString madePage(bool shortLines)
{
    const QString unit = QStringLiteral(
        "みどり町は県の北西部に位置し、<B>豊かな自然</B>と古い町並みが残る静かな町です。"
        "<A href=\"spot.htm\">観光スポット</A>｜Open 9:00-17:00, tel 012-345-6789. ");
    QString text = QStringLiteral("<P>");
    while (platform::EncodeCp932(text + unit).size() < 120000 - 2)
        text += shortLines ? unit + QStringLiteral("\r\n") : unit;
    return text + QStringLiteral("\r\n");
}

void time(const Page& page, int runs)
{
    std::vector<double> wall, cpu;
    int problems = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double before = ThreadCpuMs();
        const markup::PageCheckResult result =
            markup::CheckPage(page.text, page.folder, page.encoding);
        cpu.push_back(ThreadCpuMs() - before);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        problems = int(result.problems.size()) + result.omitted;
    }
    std::printf("%s: %lld characters, %d problems\n", qPrintable(page.name),
                static_cast<long long>(page.text.size()), problems);
    ReportTimes("  wall", wall);
    ReportTimes("  cpu ", cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchEnvironment environment;
    std::vector<Page> pages;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_check: cannot read %s\n", argv[i]);
            return 1;
        }
        const documents::Page page = documents::DecodePage(file.readAll());
        pages.push_back({QFileInfo(file).fileName() + QStringLiteral(" (") +
                             QString::number(file.size()) + QStringLiteral(" bytes)"),
                         page.text, QFileInfo(file).absolutePath(), page.format.encoding});
    }
    if (pages.empty()) {
        pages.push_back({QStringLiteral("one line"), madePage(false), environment.dir.path()});
        pages.push_back({QStringLiteral("short lines"), madePage(true), environment.dir.path()});
    }
    for (const Page& page : pages)
        time(page, 21);
    Page largest = pages.back();
    largest.name = QStringLiteral("largest checked");
    while (largest.text.size() + pages.back().text.size() <= markup::MaxCheckedCharacters)
        largest.text += pages.back().text;
    time(largest, 5);
    return 0;
}
