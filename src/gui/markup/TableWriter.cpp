// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markup/TableWriter.h"

#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"

namespace markup
{

frmDocument* WriteTableMarkup(frame::MainFrame& main, const QString& border, int rows, int columns,
                              const CellText& cell)
{
    const QString text = TableMarkupText(border, rows, columns, cell);
    frmDocument* doc = documents::CreateDocumentWindow(main, documents::UntitledName, QString());
    TextArea(doc->txtText).setSelectedText(text);
    return doc;
}

} // namespace markup
