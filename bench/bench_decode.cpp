// SPDX-License-Identifier: GPL-3.0-or-later
// Times opening a page of the largest size the editor accepts, in code page 932 and in EUC-JP,
// and building the EUC-JP tables from iconv on first use.
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr int Runs = 50;

// Hand-written HTML: mostly ASCII markup with Japanese text, CR LF lines.
QByteArray makePage(qint64 size)
{
    const QString block =
        QStringLiteral("<TR>\r\n"
                       "<TD><A href=\"page%1.htm\">第%1章　表示の設定について</A></TD>\r\n"
                       "<TD><FONT color=\"#FF0000\">ソフトウェアの説明ｱｲｳｴｵ①②③</FONT></TD>\r\n"
                       "</TR>\r\n");
    QByteArray page = "<HTML>\r\n<HEAD>\r\n<TITLE>目次</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE>\r\n";
    for (int i = 0; page.size() < size; ++i)
        page += platform::EncodeCp932(block.arg(i));
    page.truncate(size - 2);
    // Do not end on half a pair.
    if (platform::DecodeCp932(page).back().unicode() >= 0xDC80)
        page.back() = 'a';
    page += "\r\n";
    return page;
}

double medianMs(const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return (ms[Runs / 2 - 1] + ms[Runs / 2]) / 2;
}

} // namespace

int main()
{
    const QByteArray page = makePage(documents::MaxDocumentBytes);
    documents::DecodeDocumentBytes("warm up"); // builds the tables once

    qsizetype length = 0;
    const double decode = medianMs([&] { length = documents::DecodeDocumentBytes(page).size(); });
    std::printf("DecodeDocumentBytes, %lld bytes -> %lld characters: median %.3f ms of %d runs\n",
                static_cast<long long>(page.size()), static_cast<long long>(length), decode, Runs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(page) != page.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    bool ok = true;
    const double read = medianMs([&] {
        ok = ok && documents::ReadDocumentFile(path).result == documents::ReadResult::Read;
    });
    if (!ok) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    std::printf("ReadDocumentFile, %lld bytes: median %.3f ms of %d runs\n",
                static_cast<long long>(page.size()), read, Runs);

    const QString text = documents::DecodeDocumentBytes(page);
    qsizetype encoded = 0;
    const double encode = medianMs([&] { encoded = documents::EncodeDocumentText(text).size(); });
    std::printf("EncodeDocumentText, %lld bytes: median %.3f ms of %d runs\n",
                static_cast<long long>(encoded), encode, Runs);

    // The same page in EUC-JP, declared; its tables are built by the first call.
    QElapsedTimer build;
    build.start();
    platform::DecodeEucJp("warm up");
    std::printf("EUC-JP tables from iconv: %.3f ms\n", build.nsecsElapsed() / 1e6);
    QString eucText = QStringLiteral("<meta charset=\"euc-jp\">\r\n") + text;
    eucText.replace(QStringLiteral("①②③"), QString()); // no code in EUC-JP
    const QByteArray euc = platform::EncodeEucJp(eucText);
    documents::Page eucPage;
    const double eucDecode = medianMs([&] { eucPage = documents::DecodePage(euc); });
    if (eucPage.format.encoding != platform::PageEncoding::EucJp) {
        std::fprintf(stderr, "the EUC-JP page was not taken for EUC-JP\n");
        return 1;
    }
    std::printf("DecodePage, EUC-JP, %lld bytes: median %.3f ms of %d runs\n",
                static_cast<long long>(euc.size()), eucDecode, Runs);
    qsizetype eucEncoded = 0;
    const double eucEncode =
        medianMs([&] { eucEncoded = documents::EncodePage(eucPage.text, eucPage.format).size(); });
    std::printf("EncodePage, EUC-JP, %lld bytes: median %.3f ms of %d runs\n",
                static_cast<long long>(eucEncoded), eucEncode, Runs);
    return 0;
}
