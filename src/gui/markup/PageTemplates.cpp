// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/PageTemplates.h"

#include "documents/frmDocument.h"
#include "markup/Templates.h"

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
