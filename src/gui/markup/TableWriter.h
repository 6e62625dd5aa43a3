// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/markup/TableMarkup.h"

class frmDocument;

namespace frame
{
class MainFrame;
}

namespace markup
{

// A new untitled document window holding the table's markup, put in as one edit (one undo
// step); the caret ends after the note and the window is the active child.
frmDocument* WriteTableMarkup(frame::MainFrame& main, const QString& border, int rows, int columns,
                              const CellText& cell);

} // namespace markup
