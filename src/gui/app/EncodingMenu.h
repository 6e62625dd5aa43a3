// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

namespace frame
{
class MainFrame;
}

// The submenu "文字コード(&K)" of the File menu, put just above `before`: the active page's
// encoding and line ends as checked items, rebuilt each time the File menu opens. Choosing an
// encoding reads the page's file again in it; "… に変換" converts the page, so that the next
// save writes that encoding and the page's <meta> declaration says so; choosing line ends sets
// those of the next save.
QMenu* AddEncodingMenu(frame::MainFrame& main, QMenu* fileMenu, QAction* before);
