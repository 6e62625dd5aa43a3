// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace platform
{

// The margins the window manager's frame adds around a top-level window, as the window
// manager states them at this moment (_NET_FRAME_EXTENTS on X11), or nothing where it states
// none (no window manager, another platform). Asked of the X server each time: Qt's own copy
// can lag behind a change of the frame, as when the window is maximised.
std::optional<QMargins> frameExtents(const QWidget* window);

// The outer rectangle moved and shrunk just enough to lie inside the area (a screen's).
QRect fittedInto(QRect outer, const QRect& area);

} // namespace platform
