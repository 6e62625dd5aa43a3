// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace markup
{

// The text of a cell of row r, column c (both from 0).
using CellText = std::function<QString(int r, int c)>;

// An HTML table of `rows` × `columns` cells with the given border attribute, followed by a
// closing note; each cell is asked for once, row by row. Cell texts go in unchanged, an empty
// one as U+3000. Lines end with CR LF; the note has none after it.
QString TableMarkupText(const QString& border, int rows, int columns, const CellText& cell);

} // namespace markup
