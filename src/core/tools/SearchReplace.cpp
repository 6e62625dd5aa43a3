// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/SearchReplace.h"

namespace tools
{

int FindFirst(QStringView text, QStringView find, int from1)
{
    if (from1 < 1)
        from1 = 1;
    if (from1 > text.size())
        return 0;
    const qsizetype at = text.indexOf(find, from1 - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at + 1);
}

std::optional<QString> ReplaceAll(QStringView source, QStringView find, QStringView replacement)
{
    if (find.isEmpty())
        return std::nullopt;
    qsizetype at = source.indexOf(find, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    QString result;
    result.reserve(source.size());
    qsizetype copied = 0;
    while (at >= 0) {
        result.append(source.mid(copied, at - copied));
        result.append(replacement);
        copied = at + find.size();
        at = source.indexOf(find, copied, Qt::CaseSensitive);
    }
    result.append(source.mid(copied));
    return result;
}

} // namespace tools
