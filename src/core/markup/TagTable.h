// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <span>

namespace markup
{

enum class TagKind {
    Wrap,  // opening text, the selection, closing text
    Place, // one fixed text in place of the selection
};

struct TagEntry {
    const char* item; // menu item name, e.g. "TAGBold"
    TagKind kind;
    QString opening;
    QString closing; // empty for a placing tag
};

std::span<const TagEntry> TagTable();
// The entry of a menu item, or null.
const TagEntry* FindTag(QStringView item);

// The text a tag command assigns to the selection that holds `selected`.
QString TagInsertion(const TagEntry& tag, const QString& selected);

} // namespace markup
