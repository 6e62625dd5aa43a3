// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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

} // namespace platform
