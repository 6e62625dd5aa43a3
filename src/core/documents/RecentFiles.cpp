// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/RecentFiles.h"

#include "core/platform/AppTitle.h"
#include "core/platform/Files.h"
#include "core/platform/Settings.h"

namespace documents
{

namespace
{

const QString Section = QStringLiteral("RecentFiles");

QString key(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

void store(const QStringList& files)
{
    // Every key, so that a shorter list leaves no old name behind.
    for (int i = 0; i < MaxRecentFiles; ++i) {
        if (i < files.size())
            platform::SaveSetting(platform::AppTitle, Section, key(i), files.at(i));
        else
            platform::DeleteSetting(platform::AppTitle, Section, key(i));
    }
}

} // namespace

QStringList RecentFiles()
{
    QStringList files;
    for (int i = 0; i < MaxRecentFiles; ++i) {
        const QString file = platform::GetSetting(platform::AppTitle, Section, key(i), QString());
        if (file.startsWith(QLatin1Char('/')) && !files.contains(file))
            files << file;
    }
    return files;
}

void AddRecentFile(const QString& path)
{
    // The settings file holds UTF-8: a name with kept bytes would come back as another one.
    if (!path.startsWith(QLatin1Char('/')) || !path.isValidUtf16() ||
        !platform::EncodeFileName(path))
        return;
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    store(files.mid(0, MaxRecentFiles));
}

void RemoveRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    if (files.removeAll(path) > 0)
        store(files);
}

} // namespace documents
