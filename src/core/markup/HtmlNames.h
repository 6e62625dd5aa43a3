// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QStringView>

namespace markup
{

// The element and attribute names of HTML 4.01 and HTML5, lower case, for typing help.

// Every element name, sorted.
const QStringList& ElementNames();
// Whether a browser never keeps the element open: it has no end tag (br, img, meta, ...).
bool IsVoidElement(QStringView name);
// The attributes an element takes (its own and those every element takes), sorted; of an
// unknown element, those every element takes.
QStringList AttributeNames(QStringView element);
// Whether an attribute stands alone, without a value (checked, nowrap, ...).
bool IsBooleanAttribute(QStringView attribute);
// The values an attribute of an element may take, where they are a short fixed list
// (align, valign, target, type, method, ...); otherwise none.
QStringList AttributeValues(QStringView element, QStringView attribute);

} // namespace markup
