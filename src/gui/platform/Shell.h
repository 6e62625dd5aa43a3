// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace platform
{

// Opens a file with the program the desktop associates with it. A name without a folder is
// taken from the program's folder. No shell is involved, and the outcome is not reported.
void ShellOpen(const QString& file);

// Hands an address to the desktop (the browser for http), without a shell; the outcome is not
// reported.
void OpenUrl(const QUrl& url);

// The full path of a program found on PATH, or empty.
QString FindProgram(const QString& name);

// Starts a program on its own, without a shell: every argument reaches it as one word. An
// empty working folder is the current one. False when it could not be started.
bool StartProgram(const QString& program, const QStringList& arguments = {},
                  const QString& workingFolder = {});

} // namespace platform
