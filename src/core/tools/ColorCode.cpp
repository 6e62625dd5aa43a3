// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/ColorCode.h"

#include <algorithm>

namespace tools
{

QString ChannelHex(int value)
{
    return QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0')).toUpper();
}

QString ColorCode(int red, int green, int blue)
{
    return QLatin1Char('#') + ChannelHex(red) + ChannelHex(green) + ChannelHex(blue);
}

} // namespace tools
