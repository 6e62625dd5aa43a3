// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// `quillmere [OPTIONS] [FILE…]`, read before any window exists.
struct CommandLine {
    // False: print `out` and `err` and end with `exitCode`, without a window.
    bool run = true;
    int exitCode = 0;
    QString out;
    QString err;
    // The files in the order given, each made absolute against the working folder.
    QStringList files;
    bool newWindow = false;
};

// arguments: the command line's own bytes, the program's name first. A name that is not valid
// UTF-8 keeps its bad bytes apart (see platform::DecodeFileName), so that it opens no file
// instead of another. japanese: the texts of --help, --version and the errors in Japanese.
CommandLine ParseCommandLine(const QByteArrayList& arguments, bool japanese);

// The one line printed when no window can open: display is the DISPLAY (or WAYLAND_DISPLAY)
// the program tried, empty when none is set.
QString NoDisplayText(bool japanese, const QByteArray& display);

// Whether the user's messages locale is Japanese (LC_ALL, LC_MESSAGES, LANG, then LANGUAGE).
bool UserReadsJapanese();

// A relative name taken from the working folder; "." steps and doubled slashes dropped. A
// name with ".." has its folder resolved by the system (past a symbolic link, ".." is not the
// folder above in the text); when that folder does not exist, the ".." stays.
QString AbsoluteFileName(const QString& name);
