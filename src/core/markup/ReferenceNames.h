// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace markup
{

// The names of HTML's named character references without the "&", sorted by their bytes;
// some end with ";", the old ones are there with and without it ("amp;" and "amp").
std::span<const char* const> ReferenceNames();

} // namespace markup
