// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Shell.h"

#include "core/platform/ProgramFolder.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform
{

void ShellOpen(const QString& file)
{
    OpenUrl(QUrl::fromLocalFile(BesideProgram(file)));
}

void OpenUrl(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return;
    // Platforms without desktop services (offscreen, minimal) refuse at once; xdg-open is what
    // the X11 and Wayland ones start themselves, with the same argument.
    const QString opener = FindProgram(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        StartProgram(opener, {QString::fromLatin1(url.toEncoded())}, ProgramFolder());
}

QString FindProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace platform
