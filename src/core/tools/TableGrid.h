// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace tools
{

class ValueReader;

// The Table Maker's grid: cell index = 14 × row + column.
constexpr int GridRows = 11;
constexpr int GridColumns = 14;
constexpr int GridCells = GridRows * GridColumns;

// The rectangle from row 0, column 0 that holds every filled cell (one whose text is not
// empty, spaces count); 0 × 0 when none is filled.
struct Extent {
    int rows = 0;
    int columns = 0;
    bool operator==(const Extent&) const = default;
};
Extent GridExtent(const QStringList& cells);

// A grid file: one line for each row, its 14 cells quoted and joined by commas, each line
// ended by CR LF. A double quote in a cell is written doubled.
QString GridFileText(const QStringList& cells);

// The values of a grid file in index order: at most 154, fewer when the text ends first.
QStringList ReadGridValues(ValueReader& reader);

} // namespace tools
