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
    return Main(app);
}
