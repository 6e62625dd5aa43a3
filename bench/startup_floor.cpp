// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: a bare Qt MDI editor of the editor's size, a menu bar, a status bar
// and one text window, which holds the page named on the command line (code page 932 through
// Qt's own decoder) or nothing. bench/startup.py times it against the editor.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringDecoder>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.menuBar()
        ->addMenu(QStringLiteral("ファイル(&F)"))
        ->addAction(QStringLiteral("終了(&X)"));
    window.statusBar()->showMessage(QStringLiteral("準備完了"));
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    auto* text = new QPlainTextEdit;
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly)) {
            QStringDecoder decode("Shift_JIS");
            text->setPlainText(decode(file.readAll()));
        }
    }
    area->addSubWindow(text)->show();
    window.move(0, 0);
    window.resize(1240, 800);
    window.show();
    return app.exec();
}
