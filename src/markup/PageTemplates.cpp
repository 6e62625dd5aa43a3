/*
 * Each function pairs the shared untitled name with its own template and leaves the window to
 * documents::CreateDocumentWindow, so they differ only in starting text.
 */
#include "markup/PageTemplates.h"

#include "documents/frmDocument.h"
#include "markup/Templates.h"

namespace markup
{

void NewDocument(frmMain& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, NewPageTemplate());
}

void frameR(frmMain& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, FrameRowsTemplate());
}

void frameC(frmMain& main)
{
    documents::CreateDocumentWindow(main, documents::UntitledName, FrameColsTemplate());
}

} // namespace markup
