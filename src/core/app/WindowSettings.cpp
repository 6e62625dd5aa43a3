// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/WindowSettings.h"

#include "core/platform/Settings.h"

#include <cmath>

namespace
{

const QString Section = QStringLiteral("Settings");

std::optional<double> storedNumber(const QString& appName, const QString& key)
{
    const QString text = platform::GetSetting(appName, Section, key, QString()).trimmed();
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return double(value);
}

double readNumber(const QString& appName, const QString& key, double fallback)
{
    return storedNumber(appName, key).value_or(fallback);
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
    SaveWindowGeometry(appName, QStringLiteral("Main"), g);
}

std::optional<MainGeometry> LoadWindowGeometry(const QString& appName, const QString& prefix)
{
    const std::optional<double> left = storedNumber(appName, prefix + QStringLiteral("Left"));
    const std::optional<double> top = storedNumber(appName, prefix + QStringLiteral("Top"));
    const std::optional<double> width = storedNumber(appName, prefix + QStringLiteral("Width"));
    const std::optional<double> height = storedNumber(appName, prefix + QStringLiteral("Height"));
    if (!left || !top || !width || !height)
        return std::nullopt;
    return MainGeometry{*left, *top, *width, *height};
}

void SaveWindowGeometry(const QString& appName, const QString& prefix, const MainGeometry& g)
{
    const auto save = [&](const char* key, double value) {
        platform::SaveSetting(appName, Section, prefix + QLatin1String(key),
                              SettingNumberText(value));
    };
    save("Left", g.left);
    save("Top", g.top);
    save("Width", g.width);
    save("Height", g.height);
}

namespace
{
// A switch stored as "1" or "0"; anything else is off.
bool loadSwitch(const QString& appName, const QString& key)
{
    return platform::GetSetting(appName, Section, key, QStringLiteral("0")).trimmed() ==
           QLatin1String("1");
}

void saveSwitch(const QString& appName, const QString& key, bool on)
{
    platform::SaveSetting(appName, Section, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}
} // namespace

bool LoadTagColor(const QString& appName)
{
    return loadSwitch(appName, QStringLiteral("TagColor"));
}

void SaveTagColor(const QString& appName, bool on)
{
    saveSwitch(appName, QStringLiteral("TagColor"), on);
}

bool LoadMarkupCompletion(const QString& appName)
{
    return loadSwitch(appName, QStringLiteral("Completion"));
}

void SaveMarkupCompletion(const QString& appName, bool on)
{
    saveSwitch(appName, QStringLiteral("Completion"), on);
}
