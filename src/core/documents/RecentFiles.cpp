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
    QList<std::pair<QString, std::optional<QString>>> keys;
    for (int i = 0; i < MaxRecentFiles; ++i)
        keys.append({key(i), i < files.size() ? std::optional(files.at(i)) : std::nullopt});
    platform::SaveSettings(platform::AppTitle, Section, keys);
}

// The settings file holds UTF-8: a name with kept bytes would come back as another one.
bool isKept(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && path.isValidUtf16() &&
           platform::EncodeFileName(path);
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
    AddRecentFiles({path});
}

void AddRecentFiles(const QStringList& paths)
{
    // Only the newest few can stay listed: the rest are never looked at.
    QStringList files;
    for (qsizetype i = paths.size() - 1; i >= 0 && files.size() < MaxRecentFiles; --i) {
        if (!files.contains(paths.at(i)) && isKept(paths.at(i)))
            files << paths.at(i);
    }
    if (files.isEmpty())
        return;
    for (const QString& file : RecentFiles()) {
        if (!files.contains(file))
            files << file;
    }
    store(files.mid(0, MaxRecentFiles));
}

void RemoveRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    if (files.removeAll(path) > 0)
        store(files);
}

} // namespace documents
