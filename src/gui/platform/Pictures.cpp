// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Pictures.h"

#include <QFile>
#include <QHash>

// The pictures live in a static library, whose resources the linker would otherwise drop.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace platform
{

QIcon Picture(const QString& path)
{
    // Decoded once for each picture: every document window shows one. Never destroyed, as
    // pixmaps must not outlive the application.
    static auto* const made = new QHash<QString, QIcon>;
    if (const auto it = made->constFind(path); it != made->constEnd())
        return *it;
    initResources();
    QIcon icon(path);
    // QIcon looks for the twin only when the screen is already scaled as it loads.
    QString twin = path;
    twin.insert(twin.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    if (QFile::exists(twin))
        icon.addFile(twin);
    made->insert(path, icon);
    return icon;
}

QIcon AppIcon()
{
    // Qt decodes every size as it is added: once is enough for the program and its windows.
    // Never destroyed, as pixmaps must not outlive the application.
    static const QIcon* const icon = [] {
        initResources();
        auto* made = new QIcon;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            made->addFile(
                QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(DesktopId));
        return made;
    }();
    return *icon;
}

} // namespace platform
