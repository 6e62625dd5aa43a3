// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

namespace frame
{
class MainFrame;
}

// The submenu "最近使ったファイル(&R)" of the File menu, put just above `before`. Its items are
// read from the settings each time the File menu opens, so that every window shows the same
// list; it is greyed while the list is empty.
QMenu* AddRecentFilesMenu(frame::MainFrame& main, QMenu* fileMenu, QAction* before);
