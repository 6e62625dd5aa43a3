// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tools
{

// The first occurrence of `find` in `text` at or after position `from1`, counted from 1; 0 when
// there is none or `from1` lies past the end. Code units are compared exactly.
int FindFirst(QStringView text, QStringView find, int from1);

// Every occurrence of `find` replaced from left to right in one pass; an occurrence overlapping
// one already replaced is skipped and inserted text is never searched again. Nothing when
// `find` is empty or does not occur.
std::optional<QString> ReplaceAll(QStringView source, QStringView find, QStringView replacement);

} // namespace tools
