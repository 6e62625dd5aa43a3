// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/TagTable.h"

#include <array>

namespace markup
{

// The span views a static array built on the first call and kept until the program ends, so it and
// pointers to its entries stay valid.
std::span<const TagEntry> TagTable()
{
    using enum TagKind;
    // The size goes with the rows: a fifteenth row won't compile until 14 is raised, and a removed
    // row leaves an empty entry at the end.
    static const std::array<TagEntry, 14> table{{
        {"TAGLink", "Link", Wrap, QStringLiteral("<A href=\"リンク先\">"), QStringLiteral("</A>")},
        {"TAGImage", "Image", Place, QStringLiteral("<IMG SRC=\"ファイル名\">"), {}},
        {"TAGMail", "Mail", Wrap, QStringLiteral("<A href=\"mailto:アドレス\">"),
         QStringLiteral("</A>")},
        {"TAGH1", "H1", Wrap, QStringLiteral("<H1>"), QStringLiteral("</H1>")},
        {"TAGFont", "Font", Wrap, QStringLiteral("<FONT size=\"+1\" color=\"#FF0000\">"),
         QStringLiteral("</FONT>")},
        {"TAGBold", "Bold", Wrap, QStringLiteral("<B>"), QStringLiteral("</B>")},
        {"TAGItalic", "Italic", Wrap, QStringLiteral("<I>"), QStringLiteral("</I>")},
        {"TAGUnderline", "Underline", Wrap, QStringLiteral("<U>"), QStringLiteral("</U>")},
        {"TAGbr", "br", Place, QStringLiteral("<br>"), {}},
        {"TAGhr", "hr", Place, QStringLiteral("<hr>"), {}},
        {"TAGli", "li", Place, QStringLiteral("<li>"), {}},
        {"TAGLeft", "Left", Wrap, QStringLiteral("<P align=left>"), QStringLiteral("</P>")},
        {"TAGCenter", "Center", Wrap, QStringLiteral("<center>"), QStringLiteral("</center>")},
        {"TAGRight", "Right", Wrap, QStringLiteral("<P align=right>"), QStringLiteral("</P>")},
    }};
    return table;
}

// The match is exact and case-sensitive: "TAGbr" finds its entry, "TAGBR" gives nullptr.
const TagEntry* FindTag(QStringView item)
{
    for (const TagEntry& tag : TagTable()) {
        // The loop variable is a reference, so this address points into the static table, not at a
        // copy that dies here.
        if (item == QLatin1String(tag.item))
            return &tag;
    }
    return nullptr;
}

QString TagInsertion(const TagEntry& tag, const QString& selected)
{
    // A Place tag leaves the selected text out of its result: with "abc" selected, TAGbr gives
    // "<br>", while TAGBold gives "<B>abc</B>".
    if (tag.kind == TagKind::Place)
        return tag.opening;
    // With nothing selected this is the empty pair.
    return tag.opening + selected + tag.closing;
}

} // namespace markup
