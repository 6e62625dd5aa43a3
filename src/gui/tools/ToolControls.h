// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

class QDockWidget;
class QLineEdit;
class QPushButton;
class QWidget;

// What the tool windows build their controls from.
namespace tools
{

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place);

// Whether Enter presses a button while it has the focus. None is ever a default button that
// Enter presses from a text box, and Esc presses none of them.
enum class Enter { Ignored, PressesFocused };

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place, Enter enter = Enter::Ignored);

// Makes the dock a panel kept beside the pages and gives it its body, in the tool windows' font.
QWidget* makePanel(QDockWidget* dock, const QString& name, const QString& title);

} // namespace tools
