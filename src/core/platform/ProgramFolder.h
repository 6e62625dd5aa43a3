// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace platform
{

// The folder that holds the program file, whatever the working folder.
QString ProgramFolder();

// Where files that come with the program are looked for, in order: the program's folder, then
// the installed data folder (<prefix>/share/quillmere beside <prefix>/bin).
QStringList ProgramDataFolders();

// The first of `folders` that holds a file named `name`, joined to it; empty when none does.
QString FindFileIn(const QStringList& folders, const QString& name);

// A name without a folder taken from the program's folder, or from the installed data folder
// when only that one holds it. A path with a folder is only made absolute.
QString BesideProgram(const QString& name);

} // namespace platform
