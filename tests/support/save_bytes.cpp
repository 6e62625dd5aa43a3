// SPDX-License-Identifier: GPL-3.0-or-later
// Saves its standard input over the file it is given, as the user it runs as: the file tests
// run it as another user. Exit status 0 when saved, 1 when the save failed.
#include "platform/Files.h"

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
    return platform::SaveFileBytes(QFile::decodeName(argv[1]), bytes) ? 0 : 1;
}
