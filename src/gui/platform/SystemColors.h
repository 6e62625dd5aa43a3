// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace platform
{

// The application-workspace colour: the background behind MDI child windows.
QColor appWorkspaceColor();

} // namespace platform
