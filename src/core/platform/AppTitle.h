// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform
{

// The main window's caption, the settings' application and organisation name and the caption
// of every message box.
inline const QString AppTitle = QStringLiteral("Quillmere");

} // namespace platform
