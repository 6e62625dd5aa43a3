/*
 * Builds line edits and push buttons as named children of a given parent at a given pixel
 * rectangle, with helpers for turning twips into pixels and for the dialog font.
 */
#include "tools/ToolControls.h"

#include "platform/Twips.h"

#include <QLineEdit>
#include <QPushButton>

namespace tools
{

QRect twips(double left, double top, double width, double height)
{
    return platform::twipsToPixelsRect(left, top, width, height);
}

QFont dialogFont(const QFont& base)
{
    QFont font = base;
    // Named, not looked up: under a Japanese locale the font list calls it "IPA Pゴシック".
    font.setFamilies({QStringLiteral("IPAPGothic"), base.family()});
    // A pixel size replaces whatever size base had, so the text does not grow with the screen's
    // DPI.
    font.setPixelSize(12);
    return font;
}

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

} // namespace tools
