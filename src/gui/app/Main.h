// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class QWidget;
struct CommandLine;

// The program's entry point once the command line asks for a window: hands the files to the
// program already running on this display, or shows the main window and runs the event loop.
int Main(QApplication& app, const CommandLine& line);

// The main window back from the icon, raised and given the focus.
void ComeToFront(QWidget& window);
