// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Settings.h"

#include "core/platform/AppTitle.h"

#include <QFile>
#include <QSettings>

namespace platform
{

namespace
{
QString settingKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// The store holds the paths of recent pages: for this user's eyes alone.
void keepPrivate(QSettings& store)
{
    store.sync();
    QFile::setPermissions(store.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}
} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultText)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, AppTitle, appName);
    const QVariant value = store.value(settingKey(section, key));
    return value.isValid() ? value.toString() : defaultText;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& text)
{
    SaveSettings(appName, section, {{key, text}});
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    SaveSettings(appName, section, {{key, std::nullopt}});
}

void SaveSettings(const QString& appName, const QString& section,
                  const QList<std::pair<QString, std::optional<QString>>>& keys)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, AppTitle, appName);
    for (const auto& [key, text] : keys) {
        if (text)
            store.setValue(settingKey(section, key), *text);
        else
            store.remove(settingKey(section, key));
    }
    keepPrivate(store);
}

} // namespace platform
