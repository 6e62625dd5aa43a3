// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"
#include "platform/AppTitle.h"
#include "platform/FatalSignals.h"
#include "platform/Pictures.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A crash or abort says where it happened, on stderr.
    platform::InstallFatalSignalHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::AppTitle);
    // Ties the windows to the desktop entry (its icon and name in docks, the Wayland app id).
    QGuiApplication::setDesktopFileName(platform::DesktopId);
    QApplication::setWindowIcon(platform::AppIcon());
    // The bytes themselves: Qt's arguments() has already turned bad UTF-8 into U+FFFD. Qt has
    // taken its own options (-style, ...) out of argv by now.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QByteArray(argv[i]);
    return Main(app, arguments);
}
