// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/BrowserPreview.h"

#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Shell.h"

#include <QMdiSubWindow>

void BrowserPreview(frame::MainFrame& frame)
{
    QString file;
    if (frame.module().CurrentPath.isEmpty())
        file = QStringLiteral("readme.htm");
    else if (QMdiSubWindow* child = frame.ActiveChild()) {
        // A tool window's caption (the Table Maker's) is taken for a file's name.
        auto* document = qobject_cast<frmDocument*>(child->widget());
        file = document ? document->page().path() : child->windowTitle();
    }
    if (!file.isEmpty())
        platform::ShellOpen(file);
}
