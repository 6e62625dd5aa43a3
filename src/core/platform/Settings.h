// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform
{

// The per-user settings store: texts addressed by application name, section and key.
// Kept with QSettings under organisation "Quillmere" ($XDG_CONFIG_HOME/Quillmere/<app>.conf).
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultText);
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& text);
// Removes a key; reading it then gives the default.
void DeleteSetting(const QString& appName, const QString& section, const QString& key);
// Several keys of one section, the store written once: a text saves the key, none removes it.
void SaveSettings(const QString& appName, const QString& section,
                  const QList<std::pair<QString, std::optional<QString>>>& keys);

} // namespace platform
