// SPDX-License-Identifier: GPL-3.0-or-later
// Searching every page of a folder: a site of its own, 2,000 pages of 50,000 bytes (100 MB)
// in code page 932 (CR LF), EUC-JP (LF) and UTF-8, each with a footer that names the town.
// Listing and searching together, with the file cache warm, for a few kinds of query; and the
// largest memory the process took after a site of 500 pages and after one of 2,000, which
// should be the same: files are read one at a time and not kept. Also the processor time of
// all its threads together, which a loaded machine does not inflate.
// Usage: bench_sitesearch [PAGES]
#include "BenchSupport.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"
#include "core/tools/SiteSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr qsizetype PageBytes = 50000;
constexpr int Runs = 7;

QByteArray makePage(int number, platform::PageEncoding encoding)
{
    const bool lf = encoding != platform::PageEncoding::Cp932;
    const QString head =
        QStringLiteral("<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=%1\">\r\n<TITLE>第%2回 町の便り</TITLE>\r\n"
                       "</HEAD>\r\n<BODY>\r\n")
            .arg(encoding == platform::PageEncoding::EucJp   ? QStringLiteral("EUC-JP")
                 : encoding == platform::PageEncoding::Cp932 ? QStringLiteral("Shift_JIS")
                                                             : QStringLiteral("UTF-8"))
            .arg(number);
    const QString unit = QStringLiteral(
        "<P>みどり町は県の北西部に位置し、<B>豊かな自然</B>と古い町並みが残る静かな町です。"
        "<A href=\"page%1.htm\">観光案内</A>｜Open 9:00-17:00, tel 012-345-6789.</P>\r\n");
    const QString foot =
        QStringLiteral("<HR>\r\n<ADDRESS>〒123-4567 みどり町1-2-3 Copyright みどり町役場"
                       "</ADDRESS>\r\n</BODY>\r\n</HTML>\r\n");
    documents::PageFormat format{encoding, lf};
    QByteArray bytes = documents::EncodePage(head, format);
    const QByteArray body = documents::EncodePage(unit.arg(number + 1), format);
    const QByteArray end = documents::EncodePage(foot, format);
    while (bytes.size() + body.size() + end.size() <= PageBytes)
        bytes += body;
    return bytes + end;
}

QString makeSite(const QString& folder, int pages)
{
    const platform::PageEncoding encodings[] = {
        platform::PageEncoding::Cp932, platform::PageEncoding::EucJp, platform::PageEncoding::Utf8};
    qint64 total = 0;
    for (int i = 0; i < pages; ++i) {
        const QString sub = folder + QStringLiteral("/part%1").arg(i / 100);
        QDir().mkpath(sub);
        const QByteArray bytes = makePage(i, encodings[i % 3]);
        total += bytes.size();
        if (!platform::SaveFileBytes(sub + QStringLiteral("/page%1.htm").arg(i), bytes))
            std::fprintf(stderr, "bench_sitesearch: cannot write in %s\n", qPrintable(sub));
    }
    std::printf("site: %d pages, %.1f MB\n", pages, double(total) / 1e6);
    return folder;
}

double processCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void time(const QString& site, const char* what, const tools::SiteQuery& query)
{
    std::vector<double> wall, cpu;
    qsizetype hits = 0, files = 0;
    for (int i = 0; i <= Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double before = processCpuMs();
        const tools::SiteFiles listed =
            tools::ListSiteFiles(site, tools::ParseSiteFileKinds(tools::SiteFileKinds));
        std::atomic<bool> stop = false;
        hits = 0;
        tools::SearchSiteFiles(
            listed.files, {}, query, stop,
            [&hits](qsizetype, const tools::FileHits& found) { hits += found.hits.size(); });
        files = listed.files.size();
        if (i > 0) { // the first run warms the file cache
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(processCpuMs() - before);
        }
    }
    std::printf("%s: %lld files, %lld matches\n", what, static_cast<long long>(files),
                static_cast<long long>(hits));
    ReportTimes("  wall", wall);
    // All threads together: on a loaded machine the wall time also counts the waits for a
    // processor, this does not.
    ReportTimes("  cpu, all threads", cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchEnvironment environment;
    const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;

    const QString small = makeSite(environment.dir.path() + QStringLiteral("/small"), pages / 4);
    time(small, "small site, Japanese text in every page",
         {QStringLiteral("みどり町1-2-3"), true, false});
    const long smallRss = maxRssKb();

    const QString site = makeSite(environment.dir.path() + QStringLiteral("/site"), pages);
    time(site, "Japanese text in every page", {QStringLiteral("みどり町1-2-3"), true, false});
    const long largeRss = maxRssKb();
    time(site, "ASCII in every page, case matters", {QStringLiteral("Copyright"), true, false});
    time(site, "ASCII in no page", {QStringLiteral("zzqx"), true, false});
    time(site, "ASCII in every page, any case", {QStringLiteral("copyright"), false, false});
    time(site, "regular expression", {QStringLiteral("町\\d-\\d-\\d"), true, true});
    std::printf("largest memory: %ld KB after the small site, %ld KB after the large one\n",
                smallRss, largeRss);
    return 0;
}
