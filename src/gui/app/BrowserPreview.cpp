// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BrowserPreview.h"

#include "frame/MainFrame.h"
#include "frame/Module1.h"
#include "platform/Shell.h"

#include <QMdiSubWindow>

void BrowserPreview(frame::MainFrame& frame)
{
    QString file;
    if (frame.module().CurrentPath.isEmpty())
        file = QStringLiteral("readme.htm");
    else if (QMdiSubWindow* child = frame.ActiveChild())
        file = child->windowTitle();
    if (!file.isEmpty())
        platform::ShellOpen(file);
}
