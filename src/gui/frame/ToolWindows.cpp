// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/ToolWindows.h"

#include <QScrollBar>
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
    // Qt's MDI area hands a maximised child's state on to the child activated next: a tool
    // window would be maximised without its frame and the document restored. Connected before
    // the area's own slot, so that it holds off for this activation only.
    QMdiArea* area = frame.mdiArea();
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, area, [area] {
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    });
    QObject::connect(area, &QMdiArea::subWindowActivated, sub, [area, sub](QMdiSubWindow* active) {
        if (active == sub)
            area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    });
    frame.AddChild(sub);
    return sub;
}

void KeepInArea(MainFrame& frame, QMdiSubWindow* sub)
{
    // The area less its scroll bars, which come as soon as any child reaches past the area:
    // a child that fits is then never under one.
    const QMdiArea* area = frame.mdiArea();
    const QSize size =
        area->maximumViewportSize() - QSize(area->verticalScrollBar()->sizeHint().width(),
                                            area->horizontalScrollBar()->sizeHint().height());
    const int x = std::max(0, std::min(sub->x(), size.width() - sub->width()));
    const int y = std::max(0, std::min(sub->y(), size.height() - sub->height()));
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
