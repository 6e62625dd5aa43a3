// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markup/PageTemplates.h"

#include "core/markup/Templates.h"
#include "gui/documents/frmDocument.h"

namespace markup
{

void NewDocument(frame::MainFrame& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, NewPageTemplate());
}

void frameR(frame::MainFrame& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, FrameRowsTemplate());
}

void frameC(frame::MainFrame& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, FrameColsTemplate());
}

} // namespace markup
