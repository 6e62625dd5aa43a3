// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace markup
{

// The fixed skeletons that start a page; lines joined by CR LF, none after the last.
QString NewPageTemplate();
// Frame set split into an upper and a lower frame.
QString FrameRowsTemplate();
// Frame set split into a left and a right frame.
QString FrameColsTemplate();

} // namespace markup
