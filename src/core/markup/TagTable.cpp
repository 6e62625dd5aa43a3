// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/TagTable.h"

#include <array>

namespace markup
{

std::span<const TagEntry> TagTable()
{
    using enum TagKind;
    static const std::array<TagEntry, 14> table{{
        {"TAGLink", Wrap, QStringLiteral("<A href=\"リンク先\">"), QStringLiteral("</A>")},
        {"TAGImage", Place, QStringLiteral("<IMG SRC=\"ファイル名\">"), {}},
        {"TAGMail", Wrap, QStringLiteral("<A href=\"mailto:アドレス\">"), QStringLiteral("</A>")},
        {"TAGH1", Wrap, QStringLiteral("<H1>"), QStringLiteral("</H1>")},
        {"TAGFont", Wrap, QStringLiteral("<FONT size=\"+1\" color=\"#FF0000\">"),
         QStringLiteral("</FONT>")},
        {"TAGBold", Wrap, QStringLiteral("<B>"), QStringLiteral("</B>")},
        {"TAGItalic", Wrap, QStringLiteral("<I>"), QStringLiteral("</I>")},
        {"TAGUnderline", Wrap, QStringLiteral("<U>"), QStringLiteral("</U>")},
        {"TAGbr", Place, QStringLiteral("<br>"), {}},
        {"TAGhr", Place, QStringLiteral("<hr>"), {}},
        {"TAGli", Place, QStringLiteral("<li>"), {}},
        {"TAGLeft", Wrap, QStringLiteral("<P align=left>"), QStringLiteral("</P>")},
        {"TAGCenter", Wrap, QStringLiteral("<center>"), QStringLiteral("</center>")},
        {"TAGRight", Wrap, QStringLiteral("<P align=right>"), QStringLiteral("</P>")},
    }};
    return table;
}

const TagEntry* FindTag(QStringView item)
{
    for (const TagEntry& tag : TagTable()) {
        if (item == QLatin1String(tag.item))
            return &tag;
    }
    return nullptr;
}

QString TagInsertion(const TagEntry& tag, const QString& selected)
{
    if (tag.kind == TagKind::Place)
        return tag.opening;
    // With nothing selected this is the empty pair.
    return tag.opening + selected + tag.closing;
}

} // namespace markup
