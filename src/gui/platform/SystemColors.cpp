// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/SystemColors.h"

#include <QApplication>
#include <QPalette>

namespace platform
{

QColor appWorkspaceColor()
{
    // QMdiArea paints its background with the palette's Dark role.
    return QApplication::palette().color(QPalette::Dark);
}

} // namespace platform
