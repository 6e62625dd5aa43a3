// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace platform
{

// The id of the program's desktop entry, AppStream component and icon.
inline const QString DesktopId = QStringLiteral("io.github.quillmere.Quillmere");

// A picture from the resources together with its double-size twin NAME@2x.png, so that a
// toolbar drawn at a scale of 1.5 or 2 stays sharp whatever the scale was when it loaded.
QIcon Picture(const QString& path);

// The program's icon in every size it is drawn in, 16 to 256 pixels.
QIcon AppIcon();

} // namespace platform
