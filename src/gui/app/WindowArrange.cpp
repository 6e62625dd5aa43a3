// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/WindowArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace
{

QList<QMdiSubWindow*> minimizedWindows(QMdiArea* area)
{
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && w->isMinimized())
            list << w;
    }
    return list;
}

// Lines the minimized windows up from the bottom left; gives the height of the rows used.
int lineUpIcons(QMdiArea* area, bool place)
{
    const QRect bounds = area->viewport()->rect();
    int x = 0;
    int rowTop = bounds.bottom() + 1;
    int used = 0;
    int rowHeight = 0;
    for (QMdiSubWindow* w : minimizedWindows(area)) {
        const QSize size = w->size();
        if (rowHeight == 0) {
            rowHeight = size.height();
            rowTop -= rowHeight;
            used += rowHeight;
        } else if (x + size.width() > bounds.width()) {
            x = 0;
            rowHeight = size.height();
            rowTop -= rowHeight;
            used += rowHeight;
        }
        if (place)
            w->move(x, rowTop);
        x += size.width();
    }
    return used;
}

void tile(QMdiArea* area, Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        if (w->isMaximized())
            w->showNormal();
        windows << w;
    }
    if (windows.isEmpty())
        return;
    QRect free = area->viewport()->rect();
    free.setBottom(free.bottom() - lineUpIcons(area, true));
    const int n = int(windows.size());
    const int total = orientation == Qt::Vertical ? free.height() : free.width();
    for (int i = 0; i < n; ++i) {
        // Window i starts at total·i/n, so no pixel is left over at the end.
        const int from = total * i / n;
        const int to = total * (i + 1) / n;
        if (orientation == Qt::Vertical)
            windows[i]->setGeometry(free.left(), free.top() + from, free.width(), to - from);
        else
            windows[i]->setGeometry(free.left() + from, free.top(), to - from, free.height());
    }
}

} // namespace

void TileHorizontally(QMdiArea* area)
{
    tile(area, Qt::Vertical);
}

void TileVertically(QMdiArea* area)
{
    tile(area, Qt::Horizontal);
}

void ArrangeIcons(QMdiArea* area)
{
    lineUpIcons(area, true);
}
