// SPDX-License-Identifier: GPL-3.0-or-later
// One kind of edit key, many times, on a page opened from a file into a document window of
// a 1240 x 800 main window, each key with the repaint it causes. For instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*pressKeys*' bench_keys PAGE KIND [COUNT]
// KIND: letter, backspace, delete, enter, paste (one letter from the clipboard), save (Save-over,
// Ctrl+L, of the page changed once). Letters,
// Backspace and paste start at the end of the last text line, Delete and Enter at the start of
// the text (on a one-line page the same line).
#include "BenchSupport.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/Module1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <vector>

namespace
{

struct Key {
    int key;
    QString text;
    Qt::KeyboardModifiers mods;
};

void send(QWidget* w, const Key& k)
{
    QKeyEvent down(QEvent::KeyPress, k.key, k.mods, k.text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k.key, k.mods, k.text);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
}

// Kept apart so that callgrind can count just these keys.
[[gnu::noinline]] void pressKeys(QWidget* w, const Key& k, int count, std::vector<double>& times)
{
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        send(w, k);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::printf("usage: bench_keys PAGE letter|backspace|delete|enter|paste|save [COUNT]\n");
        return 2;
    }
    const QString kind = args.at(2);
    const int count = args.size() > 3 ? args.at(3).toInt() : 60;
    Module1 module;
    frmMain main(module, QStringLiteral("none"));
    main.MDIForm_Load();
    main.resize(1240, 800);
    main.show();
    documents::OpenFiles(main, {args.at(1)});
    QApplication::processEvents();
    auto* doc = main.findChild<frmDocument*>();
    if (!doc)
        return 1;
    QWidget* edit = doc->txtText;
    edit->setFocus();
    QApplication::processEvents();
    const bool atStart = kind == u"delete" || kind == u"enter";
    send(edit, {atStart ? Qt::Key_Home : Qt::Key_End, {}, Qt::ControlModifier});
    if (!atStart)
        send(edit, {Qt::Key_Left, {}, {}});
    Key key{Qt::Key_A, QStringLiteral("a"), {}};
    if (kind == u"backspace") {
        key = {Qt::Key_Backspace, {}, {}};
    } else if (atStart) {
        key = kind == u"enter" ? Key{Qt::Key_Return, {}, {}} : Key{Qt::Key_Delete, {}, {}};
    } else if (kind == u"save") {
        send(edit, key); // modified, so that each Save-over writes
        key = {Qt::Key_L, {}, Qt::ControlModifier};
    } else if (kind == u"paste") {
        QGuiApplication::clipboard()->setText(QStringLiteral("p"));
        key = {Qt::Key_V, {}, Qt::ControlModifier};
    }
    std::vector<double> warm, times;
    pressKeys(edit, key, 5, warm);
    const double cpu = ThreadCpuMs();
    pressKeys(edit, key, count, times);
    ReportTimes(qPrintable(kind + QStringLiteral(" + repaint")), times);
    std::printf("main thread CPU per key: %.3f ms\n", (ThreadCpuMs() - cpu) / count);
    return 0;
}
