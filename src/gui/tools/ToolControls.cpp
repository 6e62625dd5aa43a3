// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/ToolControls.h"

#include "gui/platform/Fonts.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>

namespace tools
{

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place, Enter enter)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Outside a dialog an auto-default button is the default only while it has the focus.
    button->setAutoDefault(enter == Enter::PressesFocused);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

QWidget* makePanel(QDockWidget* dock, const QString& name, const QString& title)
{
    dock->setObjectName(name);
    dock->setWindowTitle(title);
    // Floating, it would be a window the menu keys do not reach.
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    auto* body = new QWidget(dock);
    body->setFont(platform::PGothicFont(9));
    return body;
}

} // namespace tools
