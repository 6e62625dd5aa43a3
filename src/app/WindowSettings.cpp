// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSettings.h"

#include "platform/Settings.h"

#include <cmath>

namespace
{

const QString Section = QStringLiteral("Settings");

double readNumber(const QString& appName, const QString& key, double fallback)
{
    const QString text =
        platform::GetSetting(appName, Section, key, SettingNumberText(fallback)).trimmed();
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? double(value) : fallback;
}

} // namespace

QString SettingNumberText(double value)
{
    // A single-precision number, with a fraction only when it has one.
    return QString::number(float(value), 'g', 9);
}

MainGeometry LoadMainGeometry(const QString& appName)
{
    const MainGeometry defaults;
    MainGeometry g;
    g.left = readNumber(appName, QStringLiteral("MainLeft"), defaults.left);
    g.top = readNumber(appName, QStringLiteral("MainTop"), defaults.top);
    g.width = readNumber(appName, QStringLiteral("MainWidth"), defaults.width);
    g.height = readNumber(appName, QStringLiteral("MainHeight"), defaults.height);
    return g;
}

void SaveMainGeometry(const QString& appName, const MainGeometry& g)
{
    platform::SaveSetting(appName, Section, QStringLiteral("MainLeft"), SettingNumberText(g.left));
    platform::SaveSetting(appName, Section, QStringLiteral("MainTop"), SettingNumberText(g.top));
    platform::SaveSetting(appName, Section, QStringLiteral("MainWidth"),
                          SettingNumberText(g.width));
    platform::SaveSetting(appName, Section, QStringLiteral("MainHeight"),
                          SettingNumberText(g.height));
}

bool LoadTagColor(const QString& appName)
{
    return platform::GetSetting(appName, Section, QStringLiteral("TagColor"), QStringLiteral("0"))
               .trimmed() == QLatin1String("1");
}

void SaveTagColor(const QString& appName, bool on)
{
    platform::SaveSetting(appName, Section, QStringLiteral("TagColor"),
                          on ? QStringLiteral("1") : QStringLiteral("0"));
}
