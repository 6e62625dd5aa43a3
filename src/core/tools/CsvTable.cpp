// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/CsvTable.h"

#include "core/tools/ValueReader.h"

namespace tools
{

std::variant<CsvTable, NoTable> CsvToTable(ValueReader& reader)
{
    CsvTable table;
    for (;;) {
        std::optional<Value> value = reader.next();
        if (!value)
            return table.cells.isEmpty() ? NoTable::Empty : NoTable::EndsInsideRow;
        if (table.cells.size() == MaxCsvColumns)
            return NoTable::TooManyColumns;
        table.cells.append(std::move(value->text));
        if (value->end != ValueEnd::Comma)
            break;
    }
    table.columns = int(table.cells.size());
    table.rows = 1;

    // The end of the text is looked for only before a row begins.
    while (!reader.atEnd()) {
        if (table.rows == MaxCsvRows)
            return NoTable::TooManyRows;
        for (int c = 0; c < table.columns; ++c) {
            std::optional<Value> value = reader.next();
            if (!value)
                return NoTable::EndsInsideRow;
            table.cells.append(std::move(value->text));
        }
        ++table.rows;
    }
    if (table.rows == 1 && table.columns == 1)
        return NoTable::SingleValue;
    return table;
}

} // namespace tools
