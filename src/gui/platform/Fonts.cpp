// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Fonts.h"

#include <QStringList>

namespace platform
{

namespace
{
QFont font(const QStringList& families, double points)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    return f;
}
} // namespace

QFont MinchoFont(double points)
{
    return font({QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")}, points);
}

QFont PGothicFont(double points)
{
    return font({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}, points);
}

} // namespace platform
