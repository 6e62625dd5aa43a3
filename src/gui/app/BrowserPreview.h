// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace frame
{
class MainFrame;
}

// Browser preview: the active child's caption (a document's path, "新規作成.htm", a tool
// window's caption), or "readme.htm" while no path has been given yet, handed to the desktop
// to open. A name without a folder is taken from the program's folder.
void BrowserPreview(frame::MainFrame& frame);
