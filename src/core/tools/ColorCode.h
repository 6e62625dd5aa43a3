// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tools
{

// A channel value as exactly two uppercase hexadecimal digits, "00" to "FF"; a value outside
// 0 to 255 is held to the nearest end, so a code never grows past seven characters.
QString ChannelHex(int value);

// The colour code HTML uses: "#", then red, green and blue as two uppercase hex digits each.
QString ColorCode(int red, int green, int blue);

} // namespace tools
