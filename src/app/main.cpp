#include "app/Main.h"
#include "platform/Pictures.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setWindowIcon(platform::AppIcon());
    return Main(app);
}
