// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/documents/TextArea.h"

namespace documents
{

// The Edit menu's commands on a text area; each does nothing on a null one.
void EditUndo(TextArea text);
void EditCut(TextArea text);
void EditCopy(TextArea text);
void EditPaste(TextArea text);

} // namespace documents
