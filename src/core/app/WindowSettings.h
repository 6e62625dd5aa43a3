// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The main window's place and size in twips, as kept in the settings store.
struct MainGeometry {
    double left = 800;
    double top = 800;
    double width = 3840;
    double height = 5120;
};

// Each value that is missing or not a finite number falls back to its own default.
MainGeometry LoadMainGeometry(const QString& appName);
void SaveMainGeometry(const QString& appName, const MainGeometry& geometry);

// Another window's place and size, kept the same way under "<prefix>Left", "<prefix>Top",
// "<prefix>Width" and "<prefix>Height" (prefix "Help": "HelpLeft"); nothing unless all four
// are stored numbers.
std::optional<MainGeometry> LoadWindowGeometry(const QString& appName, const QString& prefix);
void SaveWindowGeometry(const QString& appName, const QString& prefix,
                        const MainGeometry& geometry);

// Whether the document views colour their markup; off when nothing is stored.
bool LoadTagColor(const QString& appName);
void SaveTagColor(const QString& appName, bool on);
// Whether typing markup is helped (end tags closed, names completed); off when nothing is
// stored.
bool LoadMarkupCompletion(const QString& appName);
void SaveMarkupCompletion(const QString& appName, bool on);

// The text form of a stored value: "800", "-120", "12.5".
QString SettingNumberText(double value);
