// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/ActiveText.h"

#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace documents
{

QWidget* ActiveTextWidget(QMdiArea* area)
{
    if (!area)
        return nullptr;
    // currentSubWindow, not activeSubWindow: the latter reads as none while another
    // application has the focus.
    QMdiSubWindow* child = area->currentSubWindow();
    if (!child || !child->widget())
        return nullptr;
    QWidget* content = child->widget();
    if (content->objectName() == QLatin1String("txtText"))
        return content;
    return content->findChild<QWidget*>(QStringLiteral("txtText"));
}

TextArea ActiveTextArea(QMdiArea* area)
{
    return TextArea(ActiveTextWidget(area));
}

QMdiSubWindow* ChildWindowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    }
    return nullptr;
}

void FocusAndActivate(QMdiArea* area, QWidget* textWidget)
{
    if (!textWidget)
        return;
    if (QMdiSubWindow* sub = ChildWindowOf(textWidget)) {
        if (sub->isMinimized())
            sub->showNormal();
        area->setActiveSubWindow(sub);
    }
    textWidget->setFocus(Qt::OtherFocusReason);
}

void RedirectFromTableMaker(Module1& module)
{
    QMdiArea* area = module.MainForm ? module.MainForm->mdiArea() : nullptr;
    if (!area)
        return;
    QMdiSubWindow* child = area->currentSubWindow();
    if (!child || child->windowTitle() != TableMakerCaption)
        return;
    FocusAndActivate(area, module.TargetText.data());
}

} // namespace documents
