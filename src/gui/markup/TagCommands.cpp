// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markup/TagCommands.h"

#include "core/markup/TagTable.h"
#include "gui/documents/ActiveText.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"

namespace markup
{

void RunTagCommand(Module1& module, const TagEntry& tag)
{
    documents::RedirectFromTableMaker(module);
    if (!module.MainForm)
        return;
    TextArea text = documents::ActiveTextArea(module.MainForm->mdiArea());
    if (text.isNull())
        return;
    // A placing tag does not read the selection it replaces.
    const QString selected = tag.kind == TagKind::Wrap ? text.selectedText() : QString();
    text.setSelectedText(TagInsertion(tag, selected));
}

} // namespace markup
