// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/RecentFilesMenu.h"

#include "core/documents/RecentFiles.h"
#include "gui/documents/FileCommands.h"
#include "gui/frame/MainFrame.h"

#include <QMenu>

namespace
{

void rebuild(frame::MainFrame& main, QMenu* recent)
{
    recent->clear();
    const QStringList files = documents::RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        // "&" in a path is a character, not an access key.
        QString caption = file;
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        item->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        QObject::connect(item, &QAction::triggered, recent,
                         [&main, file] { documents::OpenRecentFile(main, file); });
    }
    recent->menuAction()->setEnabled(!files.isEmpty());
}

} // namespace

QMenu* AddRecentFilesMenu(frame::MainFrame& main, QMenu* fileMenu, QAction* before)
{
    auto* recent = new QMenu(QStringLiteral("最近使ったファイル(&R)"), fileMenu);
    recent->setObjectName(QStringLiteral("mnuFileRecent"));
    recent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    fileMenu->insertMenu(before, recent);
    QObject::connect(fileMenu, &QMenu::aboutToShow, recent,
                     [&main, recent] { rebuild(main, recent); });
    rebuild(main, recent);
    return recent;
}
