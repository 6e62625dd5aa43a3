// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform
{

// The system clipboard in the program's terms: CR LF line ends on this side.
void ClipboardClear();
void ClipboardSetText(const QString& text);
// The clipboard's text, the empty text when it holds none.
QString ClipboardGetText();

} // namespace platform
