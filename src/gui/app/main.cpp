// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/Main.h"
#include "core/app/CommandLine.h"
#include "core/platform/AppTitle.h"
#include "core/platform/FatalSignals.h"
#include "core/platform/Terminal.h"
#include "gui/platform/Pictures.h"

#include <QApplication>

#include <cstdio>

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
    const CommandLine line = ParseCommandLine(arguments, UserReadsJapanese());
    if (!line.run) {
        platform::PrintToTerminal(stdout, line.out);
        platform::PrintToTerminal(stderr, line.err);
        return line.exitCode;
    }
    // Qt sees no arguments: it would take its own options (-style, ...) even after "--", and
    // every word is ours. Its settings remain open through its environment variables.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(platform::AppTitle);
    // Ties the windows to the desktop entry (its icon and name in docks, the Wayland app id).
    QGuiApplication::setDesktopFileName(platform::DesktopId);
    QApplication::setWindowIcon(platform::AppIcon());
    return Main(app, line);
}
