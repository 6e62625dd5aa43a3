#include "app/Main.h"
#include "platform/AppTitle.h"
#include "platform/FatalSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A crash or abort says where it happened, on stderr.
    platform::InstallFatalSignalHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::AppTitle);
    return Main(app);
}
