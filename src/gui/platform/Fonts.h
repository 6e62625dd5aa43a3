// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace platform
{

// The Japanese faces of the program's forms, by the names they are given there: "ＭＳ 明朝" is
// IPAMincho or else Noto Serif CJK JP, "ＭＳ Ｐゴシック" IPAPGothic or else Noto Sans CJK JP.
QFont MinchoFont(double points);
QFont PGothicFont(double points);

} // namespace platform
