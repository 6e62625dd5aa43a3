// SPDX-License-Identifier: GPL-3.0-or-later
// The comma-separated values reader on any text: read in pieces of any length it gives the
// values of the text read whole; a table is made of those values as the rules for rows and
// columns say; and values written as a CSV file writes them (quoted where needed) are read
// back as they were.
#include "core/tools/CsvTable.h"
#include "core/tools/ValueReader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

using namespace tools;

namespace
{

[[noreturn]] void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().toHex(' ').constData());
    std::abort();
}

QList<Value> allValues(ValueReader& reader)
{
    QList<Value> values;
    while (std::optional<Value> v = reader.next())
        values.append(*v);
    return values;
}

// The table the rules make of these values, worked out on the list.
std::variant<CsvTable, NoTable> tableOf(const QList<Value>& values)
{
    if (values.isEmpty())
        return NoTable::Empty;
    qsizetype columns = 0;
    while (columns < values.size() && values[columns].end == ValueEnd::Comma)
        ++columns;
    if (columns >= MaxCsvColumns)
        return NoTable::TooManyColumns;
    if (columns == values.size())
        return NoTable::EndsInsideRow;
    ++columns;
    qsizetype rows = 1;
    for (qsizetype left = values.size() - columns; left > 0; left -= columns) {
        if (rows == MaxCsvRows)
            return NoTable::TooManyRows;
        if (left < columns)
            return NoTable::EndsInsideRow;
        ++rows;
    }
    if (rows == 1 && columns == 1)
        return NoTable::SingleValue;
    CsvTable table{int(rows), int(columns), {}};
    for (qsizetype i = 0; i < rows * columns; ++i)
        table.cells.append(values[i].text);
    return table;
}

bool sameTable(const std::variant<CsvTable, NoTable>& a, const std::variant<CsvTable, NoTable>& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* ta = std::get_if<CsvTable>(&a)) {
        const auto& tb = std::get<CsvTable>(b);
        return ta->rows == tb.rows && ta->columns == tb.columns && ta->cells == tb.cells;
    }
    return std::get<NoTable>(a) == std::get<NoTable>(b);
}

// A value as a CSV file holds it: quoted when it is empty, starts with a space or holds a
// comma, a quote or a line end; a quote inside doubled.
QString written(const QString& value)
{
    const bool quote = value.isEmpty() || value.front() == u' ' || value.contains(u',') ||
                       value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n');
    if (!quote)
        return value;
    QString out = value;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned pieceSeed = data[0];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ValueReader whole(text);
    const QList<Value> values = allValues(whole);
    if (whole.tooLong())
        return 0;

    // In pieces of 1 to 32 characters, a surrogate pair split now and then.
    qsizetype at = 0;
    unsigned seed = pieceSeed | 1u;
    ValueReader pieces([&] {
        seed = seed * 1103515245u + 12345u;
        const QString piece = text.mid(at, 1 + (seed >> 16) % 32);
        at += piece.size();
        return piece;
    });
    if (allValues(pieces) != values)
        fail("values read in pieces differ from the text read whole", text);

    ValueReader again(text);
    if (!sameTable(CsvToTable(again), tableOf(values)))
        fail("the table is not what its values make", text);

    // The text as records (split at U+001E) of values (split at U+001F), written as CSV.
    QString file;
    QList<Value> expected;
    const QStringList records = text.split(u'\x1e');
    for (const QString& record : records) {
        const QStringList fields = record.split(u'\x1f');
        for (qsizetype i = 0; i < fields.size(); ++i) {
            file += written(fields[i]);
            const bool lastField = i + 1 == fields.size();
            file += lastField ? QStringLiteral("\r\n") : QStringLiteral(",");
            expected.append({fields[i], lastField ? ValueEnd::LineEnd : ValueEnd::Comma});
        }
    }
    ValueReader back(file);
    if (allValues(back) != expected)
        fail("values written as CSV are not read back as they were", text);
    return 0;
}
