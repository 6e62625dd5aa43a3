// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/TagCommands.h"

#include "documents/ActiveText.h"
#include "frame/MainFrame.h"
#include "frame/Module1.h"
#include "markup/TagTable.h"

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
