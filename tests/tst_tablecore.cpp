// SPDX-License-Identifier: GPL-3.0-or-later
// The table tools' logic without a window: the markup text, the value reader, grid files and
// the extent of the grid, the CSV conversion, and code page 932 and UTF-8 read in pieces.
#include "core/markup/TableMarkup.h"
#include "core/platform/Cp932.h"
#include "core/platform/TableText.h"
#include "core/platform/Utf8.h"
#include "core/tools/CsvTable.h"
#include "core/tools/FilePieces.h"
#include "core/tools/TableGrid.h"
#include "core/tools/ValueReader.h"

#include <QBuffer>
#include <QTest>

using tools::NoTable;
using tools::Value;
using tools::ValueEnd;
using tools::ValueReader;

Q_DECLARE_METATYPE(tools::Extent)
Q_DECLARE_METATYPE(tools::NoTable)

namespace
{

const QString Note = QStringLiteral("以上のソースをコピー・ペーストしてご利用ください。");
const QString Ideographic = QStringLiteral("\u3000");

QString lines(const QStringList& list)
{
    return list.join(QStringLiteral("\r\n"));
}

QString cellLine(const QString& text)
{
    return QStringLiteral("<TD align=\"center\">") + text + QStringLiteral("</TD>");
}

// A grid of 154 empty cells with some set: {index, text}.
QStringList grid(std::initializer_list<std::pair<int, QString>> filled)
{
    QStringList cells(tools::GridCells);
    for (const auto& [index, text] : filled)
        cells[index] = text;
    return cells;
}

// A reader that gets its text in pieces of `size` characters.
ValueReader pieceReader(const QString& text, int size)
{
    auto rest = std::make_shared<QString>(text);
    return ValueReader([rest, size] {
        const QString piece = rest->left(size);
        rest->remove(0, size);
        return piece;
    });
}

QList<Value> readAll(ValueReader& reader)
{
    QList<Value> values;
    while (std::optional<Value> v = reader.next())
        values.append(*v);
    return values;
}

Value comma(const QString& text)
{
    return Value{text, ValueEnd::Comma};
}
Value lineEnd(const QString& text)
{
    return Value{text, ValueEnd::LineEnd};
}
Value end(const QString& text)
{
    return Value{text, ValueEnd::EndOfText};
}

QString describe(const QList<Value>& values)
{
    QStringList parts;
    for (const Value& v : values) {
        const char* how = v.end == ValueEnd::Comma     ? ","
                          : v.end == ValueEnd::LineEnd ? "<eol>"
                                                       : "<eot>";
        QString shown = v.text;
        shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        parts << QStringLiteral("[%1]%2").arg(shown, QLatin1String(how));
    }
    return parts.join(u' ');
}

} // namespace

class TestTableCore : public QObject
{
    Q_OBJECT
private slots:
    void markupText_data();
    void markupText();
    void markupAsksEachCellOnceInOrder();

    void extent_data();
    void extent();

    void valueReader_data();
    void valueReader();
    void valueReaderInPieces_data();
    void valueReaderInPieces();

    void gridFileText_data();
    void gridFileText();
    void gridRoundTrip();
    void gridValues_data();
    void gridValues();

    void csv_data();
    void csv();
    void csvStopsAtLimit_data();
    void csvStopsAtLimit();
    void endlessValueStops_data();
    void endlessValueStops();

    void decodeInPieces_data();
    void decodeInPieces();
    void tableTextInPieces_data();
    void tableTextInPieces();
    void filePiecesReadOnlyWhatIsAsked();
};

void TestTableCore::markupText_data()
{
    QTest::addColumn<QString>("border");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("expected");

    const auto oneCell = [](const QString& border, const QString& cell) {
        return QStringLiteral("\r\n<TABLE border=\"%1\" width=\"\"><TR>\r\n").arg(border) +
               cellLine(cell) + QStringLiteral("\r\n</TR>\r\n</TABLE>\r\n\r\n") + Note;
    };
    QTest::newRow("one cell a") << "1" << 1 << 1 << QStringList{"a"} << oneCell("1", "a");
    QTest::newRow("border 0") << "0" << 1 << 1 << QStringList{"a"} << oneCell("0", "a");
    QTest::newRow("a space stays") << "1" << 1 << 1 << QStringList{" "} << oneCell("1", " ");
    QTest::newRow("empty is U+3000")
        << "1" << 1 << 1 << QStringList{""} << oneCell("1", Ideographic);
    QTest::newRow("markup unchanged")
        << "1" << 1 << 1 << QStringList{"<B>&\"x\""} << oneCell("1", "<B>&\"x\"");
    QTest::newRow("2 x 2") << "1" << 2 << 2 << QStringList{"a", "b", "c", ""}
                           << lines({
                                  "",
                                  "<TABLE border=\"1\" width=\"\"><TR>",
                                  "<TD align=\"center\">a</TD>",
                                  "<TD align=\"center\">b</TD>",
                                  "</TR>",
                                  "<TR>",
                                  "<TD align=\"center\">c</TD>",
                                  "<TD align=\"center\">\u3000</TD>",
                                  "</TR>",
                                  "</TABLE>",
                                  "",
                                  Note,
                              });
}

void TestTableCore::markupText()
{
    QFETCH(QString, border);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QFETCH(QString, expected);
    const QString text = markup::TableMarkupText(
        border, rows, columns, [&](int r, int c) { return cells.at(r * columns + c); });
    QCOMPARE(text, expected);
    QCOMPARE(text.count(QStringLiteral("\r\n")) + 1, rows * (columns + 2) + 4);
    if (QTest::currentDataTag() == QByteArray("one cell a"))
        QCOMPARE(text.size(), 106);
}

void TestTableCore::markupAsksEachCellOnceInOrder()
{
    QList<std::pair<int, int>> asked;
    markup::TableMarkupText(QStringLiteral("1"), 3, 2, [&](int r, int c) {
        asked.append({r, c});
        return QString();
    });
    const QList<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    QCOMPARE(asked, expected);
}

void TestTableCore::extent_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<tools::Extent>("expected");
    QTest::newRow("empty grid") << grid({}) << tools::Extent{0, 0};
    QTest::newRow("one space in 0") << grid({{0, " "}}) << tools::Extent{1, 1};
    QTest::newRow("only 153") << grid({{153, "x"}}) << tools::Extent{11, 14};
    QTest::newRow("0 and 20") << grid({{0, "a"}, {20, "b"}}) << tools::Extent{2, 7};
    QTest::newRow("row 3 column 5") << grid({{47, "x"}}) << tools::Extent{4, 6};
    QStringList rowZeroAndFive = grid({{70, "x"}});
    for (int c = 0; c < 14; ++c)
        rowZeroAndFive[c] = QStringLiteral("r0");
    QTest::newRow("row 0 full, row 5 column 0") << rowZeroAndFive << tools::Extent{6, 14};
    QTest::newRow("widest row is not the last")
        << grid({{13, "a"}, {14 * 4, "b"}}) << tools::Extent{5, 14};
}

void TestTableCore::extent()
{
    QFETCH(QStringList, cells);
    QFETCH(tools::Extent, expected);
    const tools::Extent got = tools::GridExtent(cells);
    QCOMPARE(got.rows, expected.rows);
    QCOMPARE(got.columns, expected.columns);
}

void TestTableCore::valueReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Value>>("expected");

    QTest::newRow("empty text") << "" << QList<Value>{};
    QTest::newRow("one value") << "abc" << QList<Value>{end("abc")};
    QTest::newRow("two lines of two")
        << "a,b\r\nc,d\r\n"
        << QList<Value>{comma("a"), lineEnd("b"), comma("c"), lineEnd("d")};
    QTest::newRow("no last line end")
        << "a,b\r\nc,d" << QList<Value>{comma("a"), lineEnd("b"), comma("c"), end("d")};
    QTest::newRow("leading spaces skipped, trailing kept")
        << "  a , b  \r\n"
        << QList<Value>{comma("a "), lineEnd("b  ")};
    QTest::newRow("empty between commas")
        << "a,,c" << QList<Value>{comma("a"), comma(""), end("c")};
    QTest::newRow("line end after comma")
        << "a,\r\nb" << QList<Value>{comma("a"), lineEnd(""), end("b")};
    QTest::newRow("blank line") << "a\r\n\r\nb"
                                << QList<Value>{lineEnd("a"), lineEnd(""), end("b")};
    QTest::newRow("comma at the very end leaves nothing") << "a," << QList<Value>{comma("a")};
    QTest::newRow("spaces at the very end are an empty value")
        << "a,  " << QList<Value>{comma("a"), end("")};
    QTest::newRow("quoted comma and line end")
        << "\"x,\r\ny\",z" << QList<Value>{comma("x,\r\ny"), end("z")};
    QTest::newRow("quoted keeps spaces") << " \" a \" ,b" << QList<Value>{comma(" a "), end("b")};
    QTest::newRow("empty quotes") << "\"\",\"\"\r\n" << QList<Value>{comma(""), lineEnd("")};
    QTest::newRow("doubled quotes")
        << "\"say \"\"hi\"\"\",x" << QList<Value>{comma("say \"hi\""), end("x")};
    QTest::newRow("only a doubled quote") << "\"\"\"\"" << QList<Value>{end("\"")};
    QTest::newRow("text after closing quote dropped")
        << "\"ab\"cd,e" << QList<Value>{comma("ab"), end("e")};
    QTest::newRow("older file: quote inside cuts the value")
        << "\"say \"hi\"\",\"n\"\r\n"
        << QList<Value>{comma("say "), lineEnd("n")};
    QTest::newRow("missing closing quote runs to the end")
        << "a,\"b,c\r\nd" << QList<Value>{comma("a"), end("b,c\r\nd")};
    QTest::newRow("quote inside unquoted value stays")
        << "ab\"c,d" << QList<Value>{comma("ab\"c"), end("d")};
    QTest::newRow("lone CR ends a line")
        << "a\rb,c" << QList<Value>{lineEnd("a"), comma("b"), end("c")};
    QTest::newRow("lone LF ends a line") << "a\nb\n" << QList<Value>{lineEnd("a"), lineEnd("b")};
    QTest::newRow("LF CR is two line ends")
        << "a\n\rb" << QList<Value>{lineEnd("a"), lineEnd(""), end("b")};
    QTest::newRow("full-width comma is text") << "a，b,c" << QList<Value>{comma("a，b"), end("c")};
    QTest::newRow("quoted then line end then end") << "\"a\"\r\n" << QList<Value>{lineEnd("a")};
}

void TestTableCore::valueReader()
{
    QFETCH(QString, text);
    QFETCH(QList<Value>, expected);
    ValueReader reader(text);
    const QList<Value> got = readAll(reader);
    QCOMPARE(describe(got), describe(expected));
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.next());
}

void TestTableCore::valueReaderInPieces_data()
{
    valueReader_data();
}

void TestTableCore::valueReaderInPieces()
{
    QFETCH(QString, text);
    QFETCH(QList<Value>, expected);
    // Every cut between two characters, quotes and CR LF pairs included, reads the same.
    for (int size = 1; size <= 3; ++size) {
        ValueReader reader = pieceReader(text, size);
        QCOMPARE(describe(readAll(reader)), describe(expected));
    }
}

void TestTableCore::gridFileText_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("firstLine");

    const QString emptyLine = QStringList(14, QStringLiteral("\"\"")).join(u',');
    QTest::newRow("empty grid") << grid({}) << emptyLine;
    QTest::newRow("spaces and commas")
        << grid({{0, " a, b "}, {13, "z"}})
        << QStringLiteral("\" a, b \",") + QStringList(12, QStringLiteral("\"\"")).join(u',') +
               QStringLiteral(",\"z\"");
    QTest::newRow("double quote doubled") << grid({{0, "say \"hi\""}})
                                          << QStringLiteral("\"say \"\"hi\"\"\",") +
                                                 QStringList(13, QStringLiteral("\"\"")).join(u',');
}

void TestTableCore::gridFileText()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, firstLine);
    const QString text = tools::GridFileText(cells);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QStringList fileLines = text.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(fileLines.size(), 11);
    QCOMPARE(fileLines.first(), firstLine);
    if (QTest::currentDataTag() == QByteArray("empty grid"))
        QCOMPARE(platform::EncodeCp932(text).size(), 473);
}

void TestTableCore::gridRoundTrip()
{
    QStringList cells = grid({{0, "  both ends  "},
                              {1, "日本語の表"},
                              {2, "a,b,,c"},
                              {3, "\"quoted\""},
                              {4, "\""},
                              {5, "x\"\"y"},
                              {17, " "},
                              {153, "最後"}});
    ValueReader reader(tools::GridFileText(cells));
    QCOMPARE(tools::ReadGridValues(reader), cells);
}

void TestTableCore::gridValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    const QString oneLine = QStringList(154, QStringLiteral("\"v\"")).join(u',');
    QTest::newRow("empty file") << "" << 0 << ""
                                << "";
    QTest::newRow("20 values") << QStringList(20, QStringLiteral("x")).join(u',') << 20 << "x"
                               << "x";
    QTest::newRow("one line of 154") << oneLine << 154 << "v"
                                     << "v";
    QTest::newRow("values after the 154th are not read")
        << oneLine + QStringLiteral(",\"more\",\"and more\"") << 154 << "v"
        << "v";
    QTest::newRow("missing closing quote") << "\"a\",\"b,c" << 2 << "a"
                                           << "b,c";
    QTest::newRow("lone LF lines") << "a\nb\nc" << 3 << "a"
                                   << "c";
}

void TestTableCore::gridValues()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    ValueReader reader(text);
    const QStringList values = tools::ReadGridValues(reader);
    QCOMPARE(values.size(), count);
    if (count > 0) {
        QCOMPARE(values.first(), first);
        QCOMPARE(values.last(), last);
    }
}

void TestTableCore::csv_data()
{
    QTest::addColumn<QString>("text");
    // Row-major cells and the column count, or the reason there is no table.
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("reason");

    const int table = -1;
    const auto rowsOf = [](int rows, const QString& line) {
        QString text;
        for (int r = 0; r < rows; ++r)
            text += line + QStringLiteral("\r\n");
        return text;
    };
    const auto valuesOf = [](int rows, const QStringList& row) {
        QStringList cells;
        for (int r = 0; r < rows; ++r)
            cells += row;
        return cells;
    };

    QTest::newRow("2 x 2") << "a,b\r\nc,d\r\n" << 2 << QStringList{"a", "b", "c", "d"} << table;
    QTest::newRow("2 x 2 without the last line end")
        << "a,b\r\nc,d" << 2 << QStringList{"a", "b", "c", "d"} << table;
    QTest::newRow("one value") << "abc" << 0 << QStringList{} << int(NoTable::SingleValue);
    QTest::newRow("one value and a line end") << "abc\r\n"
                                              << 0 << QStringList{} << int(NoTable::SingleValue);
    QTest::newRow("one empty value") << "\r\n" << 0 << QStringList{} << int(NoTable::SingleValue);
    QTest::newRow("three lines of one") << "a\r\nb\r\nc\r\n"
                                        << 1 << QStringList{"a", "b", "c"} << table;
    QTest::newRow("empty middle value") << "a,,c\r\n" << 3 << QStringList{"a", "", "c"} << table;
    QTest::newRow("spaces before a value go")
        << "a, b\r\nc,d" << 2 << QStringList{"a", "b", "c", "d"} << table;
    QTest::newRow("short line borrows from the next")
        << "a,b,c\r\nd\r\ne,f\r\n"
        << 3 << QStringList{"a", "b", "c", "d", "e", "f"} << table;
    QTest::newRow("long line passes its surplus on")
        << "a,b\r\nc,d,e\r\nf\r\n"
        << 2 << QStringList{"a", "b", "c", "d", "e", "f"} << table;
    QTest::newRow("25 rows of 3") << rowsOf(25, "a,b,c") << 3 << valuesOf(25, {"a", "b", "c"})
                                  << table;
    QTest::newRow("26 rows of 3") << rowsOf(26, "a,b,c") << 0 << QStringList{}
                                  << int(NoTable::TooManyRows);
    QStringList wide(200, QStringLiteral("v"));
    QTest::newRow("199 commas") << wide.join(u',') << 200 << wide << table;
    QTest::newRow("200 commas") << QStringList(201, QStringLiteral("v")).join(u',') << 0
                                << QStringList{} << int(NoTable::TooManyColumns);
    QTest::newRow("blank line at the end, two columns")
        << "a,b\r\nc,d\r\n\r\n"
        << 0 << QStringList{} << int(NoTable::EndsInsideRow);
    QTest::newRow("blank line at the end, one column") << "a\r\nb\r\n\r\n"
                                                       << 1 << QStringList{"a", "b", ""} << table;
    QTest::newRow("blank first line") << "\r\na\r\nb\r\n"
                                      << 1 << QStringList{"", "a", "b"} << table;
    QTest::newRow("empty file") << "" << 0 << QStringList{} << int(NoTable::Empty);
    QTest::newRow("ends inside a row") << "a,b,c\r\nd,e\r\n"
                                       << 0 << QStringList{} << int(NoTable::EndsInsideRow);
    QTest::newRow("first record ends at a comma and the end")
        << "a,b," << 0 << QStringList{} << int(NoTable::EndsInsideRow);
    // A quoted comma is no column: the first record counts its values, not its commas.
    QTest::newRow("quoted comma") << "\"Tokyo, Japan\",3\r\n\"Osaka, Japan\",2\r\n"
                                  << 2 << QStringList{"Tokyo, Japan", "3", "Osaka, Japan", "2"}
                                  << table;
    QTest::newRow("doubled quotes") << "\"a \"\"b\"\"\",c\r\nd,e\r\n"
                                    << 2 << QStringList{"a \"b\"", "c", "d", "e"} << table;
    QTest::newRow("quoted line break") << "\"two\r\nlines\",x\r\ny,z\r\n"
                                       << 2 << QStringList{"two\r\nlines", "x", "y", "z"} << table;
    QTest::newRow("missing closing quote") << "a,b\r\n\"c,d\r\n"
                                           << 0 << QStringList{} << int(NoTable::EndsInsideRow);
    QTest::newRow("missing closing quote, one column")
        << "a\r\n\"b\r\nc" << 1 << QStringList{"a", "b\r\nc"} << table;
    QTest::newRow("LF line ends") << "a,b\nc,d\n" << 2 << QStringList{"a", "b", "c", "d"} << table;
    QTest::newRow("undecodable bytes kept")
        << platform::DecodeCp932("\x81,\xff\r\nx,y") << 2
        << QStringList{platform::DecodeCp932("\x81"), platform::DecodeCp932("\xff"), "x", "y"}
        << table;
    QTest::newRow("UTF-8 read as code page 932")
        << platform::DecodeCp932("\xe6\x97\xa5,b\r\nc,d") << 2
        << QStringList{platform::DecodeCp932("\xe6\x97\xa5"), "b", "c", "d"} << table;
}

void TestTableCore::csv()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QFETCH(int, reason);
    ValueReader reader(text);
    const std::variant<tools::CsvTable, NoTable> result = tools::CsvToTable(reader);
    if (reason >= 0) {
        QVERIFY(std::holds_alternative<NoTable>(result));
        QCOMPARE(int(std::get<NoTable>(result)), reason);
        return;
    }
    QVERIFY(std::holds_alternative<tools::CsvTable>(result));
    const tools::CsvTable& table = std::get<tools::CsvTable>(result);
    QCOMPARE(table.columns, columns);
    QCOMPARE(table.rows, int(cells.size() / columns));
    QCOMPARE(table.cells, cells);
}

void TestTableCore::csvStopsAtLimit_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("reason");
    QTest::newRow("rows") << ""
                          << "a,b\r\n"
                          << int(NoTable::TooManyRows);
    QTest::newRow("first-line values") << ""
                                       << "v," << int(NoTable::TooManyColumns);
}

void TestTableCore::csvStopsAtLimit()
{
    QFETCH(QString, head);
    QFETCH(QString, line);
    QFETCH(int, reason);
    // An endless text: the conversion must stop on its own soon after the limit.
    qsizetype handedOut = 0;
    ValueReader reader([&] {
        handedOut += 100 * line.size();
        return line.repeated(100);
    });
    const auto result = tools::CsvToTable(reader);
    QVERIFY(std::holds_alternative<NoTable>(result));
    QCOMPARE(int(std::get<NoTable>(result)), reason);
    QVERIFY2(handedOut < 10000, qPrintable(QString::number(handedOut)));
}

void TestTableCore::endlessValueStops_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("piece");
    QTest::newRow("unclosed quoted value") << "a,\""
                                           << "long text, \r\n";
    QTest::newRow("doubled quotes only") << "\""
                                         << "\"\"";
    QTest::newRow("unquoted value") << "a,b\r\n"
                                    << "xxxxxxxxxx";
}

void TestTableCore::endlessValueStops()
{
    QFETCH(QString, head);
    QFETCH(QString, piece);
    // One value that never ends: reading stops once it is longer than a page may hold.
    qsizetype handedOut = 0;
    bool first = true;
    ValueReader reader([&]() -> QString {
        if (std::exchange(first, false))
            return head;
        handedOut += 1000 * piece.size();
        return piece.repeated(1000);
    });
    QVERIFY(std::holds_alternative<NoTable>(tools::CsvToTable(reader)));
    QVERIFY(reader.tooLong());
    QVERIFY2(handedOut < 3 * tools::MaxValueLength, qPrintable(QString::number(handedOut)));
    QVERIFY(!reader.next());

    // A value of exactly the largest length still reads.
    ValueReader largest(QStringLiteral("\"") + QString(tools::MaxValueLength, u'x') +
                        QStringLiteral("\",y"));
    QCOMPARE(largest.next()->text.size(), tools::MaxValueLength);
    QCOMPARE(largest.next()->text, QStringLiteral("y"));
    QVERIFY(!largest.tooLong());
}

void TestTableCore::decodeInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("a,b\r\nc");
    QTest::newRow("pairs") << QByteArray("\x93\xfa\x96\x7b\x8c\xea\x83\x5c");
    QTest::newRow("lead then non-trail") << QByteArray("\x81\x0d\x0a\x81");
    QTest::newRow("lone lead at the end") << QByteArray("ab\x81");
    QTest::newRow("undecodable") << QByteArray("\x80\xa0\xfd\xfe\xff\x82");
    QTest::newRow("half-width kana") << QByteArray("\xc3\xb0\xcc\xde\xd9");
}

void TestTableCore::decodeInPieces()
{
    QFETCH(QByteArray, bytes);
    const QString whole = platform::DecodeCp932(bytes);
    for (int size = 1; size <= 3; ++size) {
        platform::Cp932Decoder decoder;
        QString text;
        for (qsizetype i = 0; i < bytes.size(); i += size)
            text += decoder.decode(
                QByteArrayView(bytes).sliced(i, std::min<qsizetype>(size, bytes.size() - i)));
        text += decoder.finish();
        QCOMPARE(text, whole);
    }
}

void TestTableCore::tableTextInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // as read in one go

    const QByteArray utf8 = QStringLiteral("東京,〜\r\n😀").toUtf8();
    QTest::newRow("UTF-8") << utf8 << QStringLiteral("東京,〜\r\n😀");
    QTest::newRow("UTF-8 with the byte-order mark")
        << "\xef\xbb\xbf" + utf8 << QStringLiteral("東京,〜\r\n😀");
    QTest::newRow("the mark alone") << QByteArray("\xef\xbb\xbf") << QString();
    QTest::newRow("the mark twice: the second is a character")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                      "a")
        << QStringLiteral("\uFEFFa");
    QTest::newRow("the mark, then bytes that are not UTF-8")
        << QByteArray("\xef\xbb\xbf"
                      "a\xff\xe6\x97")
        << u'a' + QChar(0xDCFF) + QChar(0xDCE6) + QChar(0xDC97);
    QTest::newRow("first bytes of the mark only")
        << QByteArray("\xef\xbb") << platform::DecodeCp932("\xef\xbb");
    QTest::newRow("ASCII") << QByteArray("a,b\r\nc") << QStringLiteral("a,b\r\nc");
    QTest::newRow("code page 932 after ASCII")
        << QByteArray("ab,\x93\xfa\x96\x7b") << QStringLiteral("ab,日本");
    QTest::newRow("code page 932 after valid UTF-8")
        << QByteArray("\xc3\xbd,\x93\xfa") << QStringLiteral("ﾃｽ,日");
    QTest::newRow("UTF-8 cut short at the end")
        << QByteArray("\xe6\x97\xa5\xe6\x97") << platform::DecodeCp932("\xe6\x97\xa5\xe6\x97");
}

void TestTableCore::tableTextInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // In one go the rule itself decides.
    const platform::PageEncoding encoding = platform::DetectTextEncoding(bytes);
    const QString whole = encoding == platform::PageEncoding::Cp932 ? platform::DecodeCp932(bytes)
                          : encoding == platform::PageEncoding::Utf8WithBom
                              ? platform::DecodeUtf8(QByteArrayView(bytes).sliced(3))
                              : platform::DecodeUtf8(bytes);
    QCOMPARE(whole, text);
    for (int size = 1; size <= 4; ++size) {
        platform::TableTextDecoder decoder;
        QString read;
        for (qsizetype i = 0; i < bytes.size() && !decoder.misread(); i += size)
            read += decoder.decode(
                QByteArrayView(bytes).sliced(i, std::min<qsizetype>(size, bytes.size() - i)));
        read += decoder.finish();
        if (decoder.misread()) {
            // Read again from the start, as code page 932.
            platform::TableTextDecoder again(platform::TableTextDecoder::Cp932);
            read = again.decode(bytes) + again.finish();
        }
        QCOMPARE(read, text);
    }
}

void TestTableCore::filePiecesReadOnlyWhatIsAsked()
{
    // Four megabytes of short lines: reading the first values reads the first piece only.
    QByteArray bytes = QByteArray("a,b\r\n").repeated(800000);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    tools::FilePieces pieces(buffer);
    ValueReader reader([&] { return pieces.next(); });
    QVERIFY(std::holds_alternative<NoTable>(tools::CsvToTable(reader)));
    QVERIFY(buffer.pos() <= 64 * 1024);
    QVERIFY(!pieces.failed());
}

QTEST_GUILESS_MAIN(TestTableCore)
#include "tst_tablecore.moc"
