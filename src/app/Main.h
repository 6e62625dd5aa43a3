#pragma once

#include <QStringList>

class QApplication;

// The text that follows the program's name: the arguments joined by single spaces, as they
// are, quotes included.
QString CommandLineText(const QStringList& arguments);

// The program's entry point: the main window, shown, then the event loop.
int Main(QApplication& app);
