// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QMimeData;
class QWidget;

namespace frame
{
class MainFrame;
}

// Local files dropped anywhere on the main window (a file manager's text/uri-list) open in
// document windows, in the order of the list; a drop without local files (text on a text
// area) goes where it goes without this.
void AcceptFileDrops(frame::MainFrame& main, QWidget* mainWindow);

// The local files of a drop, in order, named by their bytes (a name that is not UTF-8 stays
// itself, see platform::DecodeFileName); other URLs are left out.
QStringList DroppedFiles(const QMimeData& data);
