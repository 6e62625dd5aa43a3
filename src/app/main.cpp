#include "app/Main.h"
#include "platform/AppTitle.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::AppTitle);
    return Main(app);
}
