// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/ToolControls.h"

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

} // namespace tools
