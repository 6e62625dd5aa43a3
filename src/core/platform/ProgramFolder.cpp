// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform
{

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QStringList ProgramDataFolders()
{
    const QString program = ProgramFolder();
    return {program,
            QDir::cleanPath(program + QLatin1Char('/') + QStringLiteral(QUILLMERE_DATA_FROM_BIN))};
}

QString FindFileIn(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QString BesideProgram(const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    if (!name.contains(QLatin1Char('/'))) {
        const QString found = FindFileIn(ProgramDataFolders(), name);
        if (!found.isEmpty())
            return found;
    }
    return QDir(ProgramFolder()).absoluteFilePath(name);
}

} // namespace platform
