// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/Main.h"
#include "core/app/CommandLine.h"
#include "core/platform/AppTitle.h"
#include "core/platform/FatalSignals.h"
#include "core/platform/Terminal.h"
#include "gui/platform/Pictures.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// Qt's messages while QApplication opens the display, held back until it has opened one.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> heldMessages;
bool startJapanese = false;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // No platform plugin could start: one plain line instead of Qt's advice to reinstall
        // and the backtrace of its abort.
        QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            display = qgetenv("WAYLAND_DISPLAY");
        platform::PrintToTerminal(stderr, NoDisplayText(startJapanese, display));
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back(
        {type, context.file, context.function, context.category, context.line, text});
}

} // namespace

int main(int argc, char* argv[])
{
    // A crash or abort says where it happened, on stderr.
    platform::InstallFatalSignalHandler();
    // The locale's code set, for what goes to the terminal.
    platform::LocaleCodeSet();
    // The bytes themselves, before any display is opened: --help works without one.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QByteArray(argv[i]);
    startJapanese = UserReadsJapanese();
    const CommandLine line = ParseCommandLine(arguments, startJapanese);
    if (!line.run) {
        platform::PrintToTerminal(stdout, line.out);
        platform::PrintToTerminal(stderr, line.err);
        return line.exitCode;
    }
    // Qt sees no arguments: it would take its own options (-style, ...) even after "--", and
    // every word is ours. Its settings remain open through its environment variables.
    int qtArgc = 1;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        if (previous)
            previous(held.type, context, held.text);
    }
    heldMessages.clear();
    QApplication::setApplicationName(platform::AppTitle);
    // Ties the windows to the desktop entry (its icon and name in docks, the Wayland app id).
    QGuiApplication::setDesktopFileName(platform::DesktopId);
    QApplication::setWindowIcon(platform::AppIcon());
    return Main(app, line);
}
