// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace documents
{

constexpr int MaxRecentFiles = 8;

// The files last opened or saved, newest first, full paths, at most MaxRecentFiles. Kept in
// the settings store, so every window and every later start sees the same list.
QStringList RecentFiles();
// Puts a path first (once). A name that the settings could not give back exactly (one kept
// with bytes that are not UTF-8) or that is not a full path is not kept.
void AddRecentFile(const QString& path);
// As AddRecentFile for each path in turn (the last one ends first), the store written once.
void AddRecentFiles(const QStringList& paths);
void RemoveRecentFile(const QString& path);

} // namespace documents
