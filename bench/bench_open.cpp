// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a page: read and decode a 120,000-byte file (Shift_JIS, then UTF-8) and fill a
// document window.
#include "BenchSupport.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"
#include "gui/app/frmMain.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr qsizetype PageBytes = 120000;

// Whole lines of markup and Japanese prose, then ASCII to exactly PageBytes (a cut through a
// character would make the UTF-8 page invalid).
QByteArray makePage(const QByteArray& lineBytes)
{
    QByteArray bytes;
    while (bytes.size() + lineBytes.size() <= PageBytes)
        bytes += lineBytes;
    bytes += QByteArray(PageBytes - bytes.size(), 'a');
    return bytes;
}

// Median time to read the file and fill a new document window with it.
void measure(frmMain& main, const QString& label, const QString& path)
{
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const documents::DocumentRead read = documents::ReadDocumentFile(path);
        frmDocument* doc = documents::CreateDocumentWindow(main, path, read.text);
        times.push_back(timer.nsecsElapsed() / 1e6);
        delete doc->parentWidget();
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("open 120,000-byte %s page into a window: median %.2f ms (min %.2f, max %.2f)\n",
                qPrintable(label), times[times.size() / 2], times.front(), times.back());
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QTemporaryDir& dir = environment.dir;

    const QString line = QStringLiteral("<P>ホームページへようこそ。<B>日本語</B>のテキスト、<A "
                                        "href=\"page.htm\">リンク</A></P>");
    // Shift_JIS with CR LF lines, as the program writes them; UTF-8 with LF lines, as most
    // pages on Linux are.
    const QList<std::pair<QString, QByteArray>> pages = {
        {QStringLiteral("Shift_JIS"),
         makePage(platform::EncodeCp932(line + QStringLiteral("\r\n")))},
        {QStringLiteral("UTF-8"), makePage((line + u'\n').toUtf8())},
    };

    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.show();

    for (const auto& [label, bytes] : pages) {
        const QString path = dir.filePath(label + QStringLiteral(".htm"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        if (documents::ReadDocumentFile(path).format.encoding ==
            (label == QLatin1String("UTF-8") ? platform::PageEncoding::Cp932
                                             : platform::PageEncoding::Utf8))
            return 1;
        measure(main, label, path);
    }
    return 0;
}
