// Opening a page: read and decode a 120,000-byte Shift_JIS file and fill a document window.
#include "app/frmMain.h"
#include "documents/DocumentFile.h"
#include "documents/frmDocument.h"
#include "frame/Module1.h"
#include "platform/Cp932.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());

    // Markup and Japanese prose in CR LF lines, cut to exactly 120,000 bytes.
    const QString line = QStringLiteral("<P>ホームページへようこそ。<B>日本語</B>のテキスト、<A "
                                        "href=\"page.htm\">リンク</A></P>\r\n");
    QByteArray bytes;
    while (bytes.size() < 120000)
        bytes += platform::EncodeCp932(line);
    bytes.truncate(120000);
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();

    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.show();

    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> text = documents::ReadDocumentFile(path);
        frmDocument* doc = documents::CreateDocumentWindow(main, path, *text);
        times.push_back(timer.nsecsElapsed() / 1e6);
        delete doc->parentWidget();
        app.processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("open 120,000-byte page into a window: median %.2f ms (min %.2f, max %.2f)\n",
                times[times.size() / 2], times.front(), times.back());
    return 0;
}
