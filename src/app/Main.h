// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QString>

class QApplication;

// The text that follows the program's name: the arguments joined by single spaces, as they
// are, quotes included. Taken from their bytes: a name that is not valid UTF-8 keeps its bad
// bytes apart (see platform::DecodeFileName), so that it opens no file instead of another.
QString CommandLineText(const QByteArrayList& arguments);

// The program's entry point: the main window, shown, then the event loop. `arguments` are the
// command line's own bytes, the program's name first.
int Main(QApplication& app, const QByteArrayList& arguments);
