// SPDX-License-Identifier: GPL-3.0-or-later
// The row painter without a view: linked with the text library alone. A row it paints must look
// as the whole row laid out at once by QTextLayout, whatever part of it is exposed.
#include "core/documents/DocumentFonts.h"
#include "text/view/RowGeometry.h"
#include "text/view/RowPainter.h"
#include "text/view/TextColouring.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestRowPainter : public QObject
{
    Q_OBJECT
private slots:
    void paintsAsTheWholeRow_data();
    void paintsAsTheWholeRow();
    void coloursNeverMoveAGlyph_data();
    void coloursNeverMoveAGlyph();
    void paintsTheRowAfterAChange_data();
    void paintsTheRowAfterAChange();
    void aClusterTakesTheColourOfItsStart_data();
    void aClusterTakesTheColourOfItsStart();
};

namespace
{

constexpr qreal TabStop = 80;
constexpr int Margin = 4;
const QColor Ink(0, 0, 64);
const QColor Paper(238, 255, 238);

QFont documentFont()
{
    const QString family = documents::PickDocumentFamily(QFontDatabase::families());
    QFont font =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    font.setPointSizeF(13.5);
    return font;
}

QString repeated(const QString& piece, int atLeast)
{
    QString s;
    while (s.size() < atLeast)
        s += piece;
    return s;
}

// Seven characters in one colour, the next seven in another: format runs that the pieces of a
// long row cut through.
class Stripes : public TextColouring
{
public:
    QList<Run> colours(const QTextBlock&, int from, int length) override
    {
        QList<Run> runs;
        const int first = from - (from + shift) % 7;
        for (int at = first; at < from + length; at += 7) {
            const int start = std::max(at, from) - from;
            runs.append({start, std::min(at + 7, from + length) - from - start,
                         QColor::fromHsv((at + shift) / 7 % 3 * 120, 255, 160)});
        }
        return runs;
    }
    int shift = 0; // moves the colours along, as an edit far away would
};

// Every character a run of its own, all in one colour: cuts inside every cluster.
class EachCharacter : public TextColouring
{
public:
    QList<Run> colours(const QTextBlock&, int, int length) override
    {
        QList<Run> runs;
        for (int at = 0; at < length; ++at)
            runs.append({at, 1, Ink});
        return runs;
    }
};

// One run in red.
class OneRun : public TextColouring
{
public:
    QList<Run> colours(const QTextBlock&, int from, int length) override
    {
        const int start = std::max(run.start, from);
        const int end = std::min(run.start + run.length, from + length);
        if (start >= end)
            return {};
        return {{start - from, end - start, run.colour}};
    }
    Run run{0, 0, QColor(200, 0, 0)};
};

QList<QTextLayout::FormatRange> formatsOf(TextColouring& colouring, const QTextBlock& block)
{
    QList<QTextLayout::FormatRange> formats;
    for (const TextColouring::Run& run : colouring.colours(block, 0, block.length() - 1)) {
        QTextLayout::FormatRange f;
        f.start = run.start;
        f.length = run.length;
        f.format.setForeground(run.colour);
        formats.append(f);
    }
    return formats;
}

QSize rowSize(const QFont& font)
{
    return {640, QFontMetrics(font).height() + 2 * Margin};
}

// The row as the painter shows it, scroll pixels of it left of the picture.
QImage painted(const RowGeometry& geometry, const RowPainter& painter, int scroll,
               const RowLook& look)
{
    QImage image(rowSize(geometry.font()), QImage::Format_RGB32);
    image.fill(Paper);
    QPainter p(&image);
    painter.paintTextLine(p, geometry.row(0), Margin - scroll, Margin, image.rect(), look);
    return image;
}

// The row laid out whole by QTextLayout, as painted shows it.
QImage wholeRow(const QString& line, const QFont& font, qreal tabStop,
                const QList<QTextLayout::FormatRange>& formats,
                const QList<QTextLayout::FormatRange>& selections, int caret, int scroll)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine().setLineWidth(16777216.0);
    layout.endLayout();
    QImage image(rowSize(font), QImage::Format_RGB32);
    image.fill(Paper);
    QPainter painter(&image);
    painter.setPen(Ink);
    const QPointF offset(Margin - scroll, Margin);
    layout.draw(&painter, offset, selections, image.rect());
    if (caret >= 0)
        layout.drawCursor(&painter, offset, caret, 1);
    return image;
}

// Which pixels hold ink, whatever its colour.
QList<bool> inkOf(const QImage& image)
{
    QList<bool> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink.append(image.pixel(x, y) != Paper.rgb());
    }
    return ink;
}

// A document of one row with its geometry and painter, the row drawn in the ink's colour.
struct OneRow {
    explicit OneRow(const QString& line) : geometry(&document), painter(geometry)
    {
        QTextCursor(&document).insertText(line);
        geometry.setFont(documentFont(), TabStop);
        look.text = Ink;
    }
    QImage paint(int scroll = 0) const { return painted(geometry, painter, scroll, look); }

    QTextDocument document;
    RowGeometry geometry;
    RowPainter painter;
    RowLook look;
};

} // namespace

void TestRowPainter::paintsAsTheWholeRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scroll"); // pixels of the row left of the exposed part
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<int>("selectionStart"); // -1: nothing selected
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("caret"); // -1: none drawn; -2: in the middle of the exposed part
    QTest::addColumn<QString>("preedit");

    const QString mixed = QStringLiteral("みどり町は<B>豊かな自然</B>と町並み｜Open 9:00-17:00. ");
    const QString shortRow = mixed + QStringLiteral("\tタブ\t\tの後");
    // Tabs snap the text after them back into place: most long rows have none, so that a
    // shift shows.
    const QString longRow = repeated(mixed, 30000);
    const QString tabbedRow = repeated(mixed + QStringLiteral("\t"), 30000);
    const QString kanaRow = QStringLiteral("<A href=\"x\">ﾃﾞﾊﾟｰﾄ</A>ｶﾞｷﾞｸﾞ\tﾊﾟﾋﾟ");
    QTest::newRow("short row") << shortRow << 0 << false << -1 << -1 << -1 << QString();
    QTest::newRow("short row, coloured, caret")
        << shortRow << 0 << true << -1 << -1 << 20 << QString();
    QTest::newRow("short row, coloured, selected, caret")
        << shortRow << 0 << true << 3 << 20 << 20 << QString();
    QTest::newRow("half-width katakana with voiced marks, caret")
        << kanaRow << 0 << false << -1 << -1 << 12 << QString();
    for (const int scroll : {0, 7001, 20000, 150000}) {
        QTest::addRow("long row at %d", scroll)
            << longRow << scroll << false << -1 << -1 << -1 << QString();
        QTest::addRow("long row at %d, coloured", scroll)
            << longRow << scroll << true << -1 << -1 << -1 << QString();
    }
    QTest::newRow("long row with tabs, coloured")
        << tabbedRow << 20000 << true << -1 << -1 << -1 << QString();
    QTest::newRow("long row, coloured, caret across pieces")
        << longRow << 7001 << true << -1 << -1 << -2 << QString();
    QTest::newRow("long row, selection and caret across pieces")
        << longRow << 7001 << true << 300 << -2 << -2 << QString();
    QTest::newRow("selection past the row's end")
        << shortRow << 0 << false << 10 << int(shortRow.size() + 1) << -1 << QString();
    QTest::newRow("composition in a long row")
        << longRow << 7001 << true << -1 << -1 << -2 << QStringLiteral("にほんご");
    QTest::newRow("composition before the exposed part")
        << longRow << 7001 << true << -1 << -1 << 20 << QStringLiteral("にほんご");
}

void TestRowPainter::paintsAsTheWholeRow()
{
    QFETCH(QString, line);
    QFETCH(int, scroll);
    QFETCH(bool, coloured);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, caret);
    QFETCH(QString, preedit);

    QTextDocument document;
    QTextCursor(&document).insertText(line);
    const QFont font = documentFont();
    RowGeometry geometry(&document);
    geometry.setFont(font, TabStop);
    const RowGeometry::Row row = geometry.row(0);
    Stripes stripes;
    if (caret == -2)
        caret = geometry.index(row, scroll + 300);
    if (selectionEnd == -2)
        selectionEnd = caret;

    RowLook look;
    look.cursor = caret;
    look.caretShown = caret >= 0;
    look.preedit = preedit;
    QTextLayout::FormatRange underline;
    underline.start = 0;
    underline.length = int(preedit.size());
    underline.format.setFontUnderline(true);
    if (!preedit.isEmpty())
        look.preeditFormats = {underline};
    look.preeditCursor = int(preedit.size());
    if (selectionStart >= 0) {
        look.selectionStart = selectionStart;
        look.selectionEnd = selectionEnd;
    }
    look.text = Ink;
    look.highlight = QColor(0, 0, 128);
    look.highlightedText = QColor(Qt::white);
    look.colouring = coloured ? &stripes : nullptr;

    const QImage shown = painted(geometry, RowPainter(geometry), scroll, look);

    // The whole row in one layout, the composition in its text at the caret.
    QString whole = line;
    QList<QTextLayout::FormatRange> formats;
    if (coloured) {
        formats = formatsOf(stripes, row.block);
        if (!preedit.isEmpty()) {
            QList<QTextLayout::FormatRange> split;
            for (QTextLayout::FormatRange f : formats) {
                if (f.start >= caret)
                    f.start += int(preedit.size());
                else if (f.start + f.length > caret) {
                    QTextLayout::FormatRange after = f;
                    after.start = caret + int(preedit.size());
                    after.length = f.start + f.length - caret;
                    f.length = caret - f.start;
                    split.append(after);
                }
                split.append(f);
            }
            formats = split;
        }
    }
    if (!preedit.isEmpty()) {
        whole.insert(caret, preedit);
        underline.start = caret;
        formats.append(underline);
    }
    QList<QTextLayout::FormatRange> selections;
    if (selectionStart >= 0) {
        QTextLayout::FormatRange range;
        range.start = selectionStart;
        range.length = std::min<int>(selectionEnd, int(line.size()) + 1) - selectionStart;
        range.format.setBackground(look.highlight);
        range.format.setForeground(look.highlightedText);
        selections.append(range);
    }
    QCOMPARE(shown, wholeRow(whole, font, TabStop, formats, selections,
                             caret < 0 ? -1 : caret + int(preedit.size()), scroll));
}

void TestRowPainter::coloursNeverMoveAGlyph_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("caret"); // -1: none drawn

    const QString mixed = QStringLiteral("みどり町は<B>豊かな自然</B>と町並み｜Open 9:00-17:00. ");
    QTest::newRow("Japanese and markup, tabs")
        << mixed + QStringLiteral("\tタブ\t\tの後") << 0 << -1;
    QTest::newRow("half-width katakana with voiced marks")
        << QStringLiteral("<A href=\"x\">ﾃﾞﾊﾟｰﾄ</A>ｶﾞｷﾞｸﾞ\tﾊﾟﾋﾟﾌﾟ") << 0 << 14;
    QTest::newRow("combining marks")
        << QStringLiteral("<b>\u3099か\u3099</b>a&amp;\u0301b <i>e\u0301</i>") << 0 << 4;
    QTest::newRow("long row") << repeated(mixed + QStringLiteral("ﾃﾞﾊﾟｰﾄ"), 30000) << 7001 << 1000;
    QTest::newRow("long row with tabs")
        << repeated(mixed + QStringLiteral("\t"), 30000) << 20000 << -1;
}

// Colours pick the pen of glyphs that stand where they stand without them: a row cut into a
// run for each character, all in the ink's colour, is the plain row to the pixel, and stripes
// of colours leave every pixel of ink where it was.
void TestRowPainter::coloursNeverMoveAGlyph()
{
    QFETCH(QString, line);
    QFETCH(int, scroll);
    QFETCH(int, caret);

    OneRow row(line);
    row.look.cursor = caret;
    row.look.caretShown = caret >= 0;
    const QImage plain = row.paint(scroll);
    QVERIFY(inkOf(plain).contains(true));

    EachCharacter each;
    row.look.colouring = &each;
    QCOMPARE(row.paint(scroll), plain);
    Stripes stripes;
    row.look.colouring = &stripes;
    const QImage striped = row.paint(scroll);
    QVERIFY(striped != plain);
    QCOMPARE(inkOf(striped), inkOf(plain));
}

void TestRowPainter::paintsTheRowAfterAChange_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QString>("change");

    const QString mixed = QStringLiteral("みどり町は<B>豊かな自然</B>と町並み｜Open 9:00-17:00. ");
    const QString shortRow = mixed + QStringLiteral("\tﾃﾞﾊﾟｰﾄ\tの後");
    const QString longRow = repeated(mixed + QStringLiteral("\t"), 30000);
    for (const char* change :
         {"letter typed", "letter removed", "font grown", "tab stops moved", "colours moved"}) {
        QTest::addRow("short row, %s", change) << shortRow << 0 << QString::fromLatin1(change);
        QTest::addRow("long row, %s", change) << longRow << 7001 << QString::fromLatin1(change);
    }
}

// What the painter keeps of a row between paints never outlives the text, font, tab stops or
// colours it was made from: the row looks as painted anew.
void TestRowPainter::paintsTheRowAfterAChange()
{
    QFETCH(QString, line);
    QFETCH(int, scroll);
    QFETCH(QString, change);

    OneRow row(line);
    RowGeometry& geometry = row.geometry;
    QFont font = geometry.font();
    qreal tabStop = geometry.tabStop();
    Stripes stripes;
    row.look.colouring = &stripes;
    const QImage before = row.paint(scroll);

    // In the exposed part of the row.
    QTextCursor cursor(&row.document);
    cursor.setPosition(geometry.index(geometry.row(0), scroll + 200));
    if (change == QLatin1String("letter typed")) {
        cursor.insertText(QStringLiteral("W"));
    } else if (change == QLatin1String("letter removed")) {
        cursor.deleteChar();
    } else if (change == QLatin1String("font grown")) {
        font.setPointSizeF(font.pointSizeF() + 3);
        geometry.setFont(font, tabStop);
    } else if (change == QLatin1String("tab stops moved")) {
        tabStop = 3 * TabStop;
        geometry.setFont(font, tabStop);
    } else {
        stripes.shift = 3;
    }
    geometry.forgetText();
    const QImage after = row.paint(scroll);
    // As painted by a painter that never saw the row before.
    RowGeometry fresh(&row.document);
    fresh.setFont(font, tabStop);
    QCOMPARE(after, painted(fresh, RowPainter(fresh), scroll, row.look));
    QVERIFY(after != before);
}

void TestRowPainter::aClusterTakesTheColourOfItsStart_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start"); // the red run, cut inside clusters
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("wholeStart"); // the same run cut where the clusters end
    QTest::addColumn<int>("wholeLength");

    QTest::newRow("a voiced mark on the > of a tag")
        << QStringLiteral("<b>\u3099か\u3099</b>x") << 0 << 3 << 0 << 4;
    QTest::newRow("a run starting on a mark")
        << QStringLiteral("<b>\u3099か\u3099</b>x") << 3 << 2 << 4 << 2;
    QTest::newRow("half-width katakana and their voiced marks")
        << QStringLiteral("ﾃﾞﾊﾟｰﾄ") << 0 << 3 << 0 << 4;
    QTest::newRow("an acute on the ; of a reference")
        << QStringLiteral("a&amp;\u0301b") << 1 << 5 << 1 << 6;
}

// A colour boundary inside a grapheme cluster goes to the cluster's end: a mark is drawn in
// the colour of the character it sits on, and no cluster's glyphs are split between pens.
void TestRowPainter::aClusterTakesTheColourOfItsStart()
{
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, wholeStart);
    QFETCH(int, wholeLength);

    OneRow row(line);
    const QImage plain = row.paint();
    OneRun red;
    row.look.colouring = &red;
    red.run.start = start;
    red.run.length = length;
    const QImage cut = row.paint();
    QVERIFY(cut != plain);
    red.run.start = wholeStart;
    red.run.length = wholeLength;
    QCOMPARE(cut, row.paint());
}

QTEST_MAIN(TestRowPainter)
#include "tst_rowpainter.moc"
