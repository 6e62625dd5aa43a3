// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/TableGrid.h"

#include "core/tools/ValueReader.h"

namespace tools
{

Extent GridExtent(const QStringList& cells)
{
    Extent extent;
    for (int r = 0; r < GridRows; ++r) {
        for (int c = GridColumns - 1; c >= 0; --c) {
            const qsizetype index = qsizetype(r) * GridColumns + c;
            if (index < cells.size() && !cells.at(index).isEmpty()) {
                extent.rows = r + 1;
                extent.columns = std::max(extent.columns, c + 1);
                break;
            }
        }
    }
    return extent;
}

QString GridFileText(const QStringList& cells)
{
    QString text;
    for (int r = 0; r < GridRows; ++r) {
        for (int c = 0; c < GridColumns; ++c) {
            const qsizetype index = qsizetype(r) * GridColumns + c;
            if (c > 0)
                text += u',';
            text += u'"';
            if (index < cells.size()) {
                QString cell = cells.at(index);
                text += cell.replace(u'"', QStringLiteral("\"\""));
            }
            text += u'"';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QStringList ReadGridValues(ValueReader& reader)
{
    QStringList values;
    while (values.size() < GridCells) {
        std::optional<Value> value = reader.next();
        if (!value)
            break;
        values.append(std::move(value->text));
    }
    return values;
}

} // namespace tools
