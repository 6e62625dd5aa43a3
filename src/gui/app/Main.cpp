// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/Main.h"

#include "core/app/CommandLine.h"
#include "core/documents/DocumentFonts.h"
#include "core/platform/EndSignals.h"
#include "core/platform/Terminal.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/frmMain.h"
#include "gui/documents/FileCommands.h"
#include "gui/documents/Recovery.h"
#include "gui/frame/Module1.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <functional>
#include <utility>

void ComeToFront(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

namespace
{

// Runs `work` from the event loop once `window` has been painted for the first time, or once a
// second has passed without a paint (a window that starts minimised), whichever comes first.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), m_work(std::move(work))
    {
        window.installEventFilter(this);
        QTimer::singleShot(1000, this, &FirstPaintWatch::run);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the paint, so that its frame reaches the screen first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &FirstPaintWatch::run);
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (!m_work)
            return;
        parent()->removeEventFilter(this);
        // Once only, though the work may run an event loop of its own.
        const std::function<void()> work = std::exchange(m_work, nullptr);
        work();
        deleteLater();
    }
    std::function<void()> m_work;
};

void AfterFirstPaint(QWidget& window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}

} // namespace

int Main(QApplication& app, const CommandLine& line)
{
    SingleInstance instance(SingleInstance::DefaultSocketPath());
    if (instance.start(line.files, line.newWindow) == SingleInstance::Role::HandedOff)
        return 0;

    // Qt's own texts (file dialog, context menus) in Japanese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    // Without a Japanese fixed-width face the columns of a page no longer line up.
    if (documents::PickDocumentFamily(QFontDatabase::families()).isEmpty())
        platform::PrintToTerminal(stderr, documents::MissingFontAdvice + QLatin1Char('\n'));

    Module1 module;
    frmMain main(module, line.files);
    main.MDIForm_Load();
    main.show();
    QObject::connect(&instance, &SingleInstance::filesArrived, &main,
                     [&main](const QStringList& files) {
                         documents::OpenFiles(main, files);
                         ComeToFront(main);
                     });
    // Once the main window is gone, a new start must not wait for this program's answer.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stop);
    // What a crash of an earlier run left: backups of a save and unsaved documents. Asked
    // once files handed over by later starts are taken, so that none is lost meanwhile, and
    // once the window has been drawn, which the search for them need not hold up.
    AfterFirstPaint(main, [&main] { documents::RecoverAfterCrash(main); });
    // An end that leaves no time to ask keeps a copy of every changed page for the next start.
    platform::EndOnSignals([] {
        // Keys the display has already sent are typed first.
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        documents::WriteAllRecoveryCopies(true);
    });
    platform::BeforeDisplayLost([] { documents::WriteAllRecoveryCopies(true); });
    // The session may end the program right after it; if it does not, the copies are kept
    // up to date as ever.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [] { documents::WriteAllRecoveryCopies(false); });
    return app.exec();
}
