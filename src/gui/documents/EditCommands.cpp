// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/EditCommands.h"

#include "gui/platform/Clipboard.h"

namespace documents
{

void EditUndo(TextArea text)
{
    if (text.isNull())
        return;
    text.undo();
    text.setFocus();
}

void EditCut(TextArea text)
{
    if (text.isNull())
        return;
    platform::ClipboardClear();
    platform::ClipboardSetText(text.selectedText());
    text.setSelectedText(QString());
}

void EditCopy(TextArea text)
{
    if (text.isNull())
        return;
    platform::ClipboardClear();
    platform::ClipboardSetText(text.selectedText());
}

void EditPaste(TextArea text)
{
    if (text.isNull())
        return;
    text.setSelectedText(platform::ClipboardGetText());
}

} // namespace documents
