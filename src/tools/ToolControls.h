// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// What the tool windows build their controls from.
namespace tools
{

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place);

// A push button that Enter and Esc do not press.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place);

} // namespace tools
