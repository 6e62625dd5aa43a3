// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/MenuPlacement.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

namespace
{

class MenuPlacement : public QObject
{
public:
    explicit MenuPlacement(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            place(static_cast<QMenu*>(watched));
        return false;
    }

private:
    void place(QMenu* menu) const
    {
        auto* extension = m_bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        if (!extension || !extension->isVisible())
            return;
        // Opened from the "››" button's own list, it is a submenu there: leave it to Qt.
        if (QMenu* list = extension->menu(); list && list->isVisible())
            return;
        if (m_bar->actionGeometry(menu->menuAction()).right() < extension->x())
            return; // its title stands in the bar
        QPoint pos = extension->mapToGlobal(QPoint(0, extension->height()));
        const QSize size = menu->sizeHint();
        const QScreen* screen = m_bar->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        if (pos.y() + size.height() > area.bottom() + 1)
            pos.setY(extension->mapToGlobal(QPoint(0, 0)).y() - size.height());
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - size.width())));
        pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() + 1 - size.height())));
        menu->move(pos);
    }

    QMenuBar* m_bar;
};

} // namespace

void KeepMenusNearBar(QMenuBar* bar)
{
    auto* placement = new MenuPlacement(bar);
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu())
            menu->installEventFilter(placement);
    }
}
