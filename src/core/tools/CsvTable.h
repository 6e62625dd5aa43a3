// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <variant>

namespace tools
{

class ValueReader;

constexpr int MaxCsvRows = 25;
constexpr int MaxCsvColumns = 200;

// Values read into rows of `columns` cells, row by row.
struct CsvTable {
    int rows = 0;
    int columns = 0;
    QStringList cells;
    QString cell(int r, int c) const { return cells.at(qsizetype(r) * columns + c); }
};

// Why a text gives no table.
enum class NoTable {
    Empty,          // no value at all
    SingleValue,    // the whole text is one value: the user is told
    EndsInsideRow,  // fewer values than a row needs are left
    TooManyRows,    // a row would begin after the last one allowed
    TooManyColumns, // the first record holds more values than a row may
};

// The columns are the values of the first record: those up to the first one that ends at a
// line end or at the end of the text. Rows are groups of that many consecutive values,
// wherever the lines break. Reading stops as soon as a limit is passed.
std::variant<CsvTable, NoTable> CsvToTable(ValueReader& reader);

} // namespace tools
