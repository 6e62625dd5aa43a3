// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/ToolWindows.h"

#include <algorithm>

namespace frame
{

QMdiSubWindow* AddToolWindow(MainFrame& frame, QWidget* content)
{
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Fixed single border: a close box, no minimize or maximize box, no resizing.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
    sub->setWidget(content);
    sub->setWindowTitle(content->windowTitle());
    sub->setWindowIcon(content->windowIcon());
    frame.AddChild(sub);
    return sub;
}

void KeepInArea(MainFrame& frame, QMdiSubWindow* sub)
{
    const QSize area = frame.mdiArea()->viewport()->size();
    const int x = std::max(0, std::min(sub->x(), area.width() - sub->width()));
    const int y = std::max(0, std::min(sub->y(), area.height() - sub->height()));
    if (x != sub->x() || y != sub->y())
        sub->move(x, y);
}

void RaiseToolWindow(MainFrame& frame, QWidget* content)
{
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList()) {
        if (sub->widget() != content)
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        frame.mdiArea()->setActiveSubWindow(sub);
        return;
    }
}

} // namespace frame
