#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// What the tool windows build their controls from: places in twips, the dialog face.
namespace tools
{

QRect twips(double left, double top, double width, double height);

// A proportional Japanese face at 9 pt (12 px at 96 dpi), as dialogs use.
QFont dialogFont(const QFont& base);

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place);

// A push button that Enter and Esc do not press.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place);

} // namespace tools
