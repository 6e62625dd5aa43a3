// SPDX-License-Identifier: GPL-3.0-or-later
// Saves its standard input over the file it is given, as the user it runs as: the file tests
// run it as another user, or under strace to inject faults. Exit status 0 when saved, 1 when
// the save failed; a backup left with the old bytes is named on stdout.
#include "core/platform/Files.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = in.readAll();
    platform::SaveReport report;
    if (platform::SaveFileBytes(QFile::decodeName(argv[1]), bytes, &report))
        return 0;
    if (!report.keptBackup.isEmpty())
        std::printf("%s\n", QFile::encodeName(report.keptBackup).constData());
    return 1;
}
