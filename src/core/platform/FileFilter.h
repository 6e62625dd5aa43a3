// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform
{

// The program's filter text "desc|pattern|desc|pattern" in Qt's name-filter form
// "desc (patterns);;desc (patterns)": ";" between patterns becomes a space and "*.*" becomes "*".
QString QtNameFilter(const QString& filter);

} // namespace platform
