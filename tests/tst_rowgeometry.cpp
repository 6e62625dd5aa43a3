// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "gui/documents/frmDocument.h"
#include "text/view/RowGeometry.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

// Where the document view places carets and clicks, against QTextLayout laying out the same
// row whole with the same font.
class TestRowGeometry : public QObject
{
    Q_OBJECT
private slots:
    void matchesTheWholeLayout_data();
    void matchesTheWholeLayout();
    void rowsAndSoftBreaks();
    void widthBoundCountsTabs_data();
    void widthBoundCountsTabs();
};

namespace
{

QString ucs4(std::initializer_list<char32_t> codes)
{
    QString s;
    for (const char32_t c : codes)
        s += QString::fromUcs4(&c, 1);
    return s;
}

QString repeated(const QString& piece, int atLeast)
{
    QString s;
    while (s.size() < atLeast)
        s += piece;
    return s;
}

struct Whole {
    QTextLayout layout;
    QTextLine line;
    Whole(const QString& text, const QFont& font, qreal tabStop) : layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(tabStop);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(1e7);
        layout.endLayout();
    }
};

// Compares every position and every half pixel of the row; the first mismatch is reported.
void compareRow(const RowGeometry& geometry, const QString& text)
{
    const Whole whole(text, geometry.font(), geometry.tabStop());
    const RowGeometry::Row row = geometry.row(0);
    QCOMPARE(row.text, text);
    for (int i = 0; i <= int(text.size()); ++i) {
        if (geometry.x(row, i) != whole.line.cursorToX(i))
            QFAIL(qPrintable(QStringLiteral("x of %1: %2, the layout has %3")
                                 .arg(i)
                                 .arg(geometry.x(row, i))
                                 .arg(whole.line.cursorToX(i))));
    }
    // Each cluster's box is where its own glyphs are drawn in the whole row, also at the
    // edges of a right-to-left run.
    for (int i = 0; i < int(text.size()); i = whole.layout.nextCursorPosition(i)) {
        qreal left = INFINITY;
        qreal right = -INFINITY;
        const int next = whole.layout.nextCursorPosition(i);
        for (const QGlyphRun& run : whole.layout.glyphRuns(i, next - i)) {
            const QList<QPointF> at = run.positions();
            const QList<QPointF> advances =
                run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
            for (qsizetype g = 0; g < at.size(); ++g) {
                left = std::min(left, at[g].x());
                right = std::max(right, at[g].x() + advances[g].x());
            }
        }
        if (left > right)
            continue; // nothing drawn
        const auto [l, r] = geometry.extent(row, i);
        if (std::abs(l - left) > 0.01 || std::abs(r - right) > 0.01)
            QFAIL(qPrintable(QStringLiteral("box of %1: %2 to %3, the layout draws it at %4 to %5")
                                 .arg(i)
                                 .arg(l)
                                 .arg(r)
                                 .arg(left)
                                 .arg(right)));
    }
    const qreal width = whole.line.horizontalAdvance();
    // Every half pixel of a short row; a sample of a long one, at varied places within glyphs.
    const qreal step = text.size() > 400 ? 3.25 : 0.5;
    for (qreal x = -4; x < width + 4; x += step) {
        const int at = geometry.index(row, x);
        QVERIFY(whole.layout.isValidCursorPosition(at));
        // As near as the layout's own answer; nearer where that one is not the nearest (on
        // lines of many regional indicators). A point halfway may go either way.
        const int expected = whole.line.xToCursor(x);
        if (std::abs(whole.line.cursorToX(at) - x) > std::abs(whole.line.cursorToX(expected) - x))
            QFAIL(qPrintable(QStringLiteral("index at x %1: %2, the layout has %3")
                                 .arg(x)
                                 .arg(at)
                                 .arg(expected)));
    }
    QCOMPARE(geometry.blockWidth(row.block), qCeil(whole.line.horizontalAdvance()));
}

} // namespace

void TestRowGeometry::matchesTheWholeLayout_data()
{
    QTest::addColumn<QString>("text");
    const QString kana = ucs4({U'か', 0x3099});
    const QString flag = ucs4({0x1F1EF, 0x1F1F5});
    const QString family = ucs4({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
    const QString mixed = QStringLiteral("みどり町は<B>豊かな自然</B>と町並み｜Open 9:00-17:00. ");
    QTest::newRow("ASCII") << QStringLiteral("<P align=\"center\">Hello, world.</P>");
    QTest::newRow("Japanese") << QStringLiteral("みどり町は豊かな自然と町並み。ｶﾀｶﾅ");
    QTest::newRow("tabs") << QStringLiteral("a\tbc\tあいう\t\td\t");
    QTest::newRow("surrogate pairs") << ucs4({U'a', 0x20B9F, U'b', 0x20B9F, 0x20B9F, U'c'});
    QTest::newRow("kana and a combining voiced mark") << repeated(kana, 20);
    QTest::newRow("e and a combining acute") << QStringLiteral("caf") + ucs4({U'e', 0x301}) + "!";
    QTest::newRow("flags") << QStringLiteral("a") + flag + flag + QStringLiteral("b");
    QTest::newRow("ZWJ sequence") << QStringLiteral("x") + family + QStringLiteral("y");
    QTest::newRow("Hebrew inside Latin") << QStringLiteral("abc שָׁלוֹם עולם 12 def");
    QTest::newRow("Arabic inside Latin") << QStringLiteral("<P>مرحبا بالعالم 2024</P> end");
    // Longer than a row shaped whole: shaped in pieces.
    QTest::newRow("long mixed row") << repeated(mixed, 3000);
    QTest::newRow("long row with tabs") << repeated(QStringLiteral("ab\tあい\tx\t"), 1200);
    QTest::newRow("long row of kana and marks") << repeated(kana, 1200);
    QTest::newRow("long row with flags and ZWJ")
        << repeated(QStringLiteral("ab") + flag + family + QStringLiteral("cd"), 1200);
    QTest::newRow("long row with Hebrew and Arabic")
        << repeated(QStringLiteral("Latin עברית text عربي 42 "), 1500);
    // Tabs only far in: an edit near the start moves pieces whose tabs then reach other stops.
    QTest::newRow("long row with tabs far from its start")
        << repeated(QStringLiteral("abcdefg "), 150) + repeated(QStringLiteral("ab\tcd"), 500);
    QTest::newRow("long row with a right-to-left isolate")
        << repeated(QStringLiteral("abc "), 300) + QChar(0x2067) +
               repeated(QStringLiteral("def gh "), 200) + QChar(0x2069) +
               repeated(QStringLiteral("ijk "), 100);
    QTest::newRow("long row with a direction override") << repeated(QStringLiteral("abc"), 300) +
                                                               QChar(0x202E) +
                                                               repeated(QStringLiteral("def"), 300);
}

void TestRowGeometry::matchesTheWholeLayout()
{
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setPlainText(text);
    RowGeometry geometry(&doc);
    geometry.setFont(frmDocument::documentFont(), 80);
    compareRow(geometry, text);
    if (QTest::currentTestFailed())
        return;
    // Edits reshape only where they fall; the row must still stand where it is laid out whole.
    QTextCursor cursor(&doc);
    const auto edit = [&](int at, int removed, const QString& inserted) {
        cursor.setPosition(std::min(at, int(text.size())));
        cursor.setPosition(std::min(at + removed, int(text.size())), QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        text = doc.firstBlock().text();
        compareRow(geometry, text);
    };
    edit(3, 0, QStringLiteral("x"));
    edit(int(text.size()) / 2, 0, QStringLiteral("x"));
    edit(int(text.size()) / 3, 150, QString());
    edit(10, 0, QStringLiteral("\t"));
    edit(int(text.size()) - 5, 0, QStringLiteral("שלום"));
    edit(0, 0, ucs4({0x301}));
}

void TestRowGeometry::rowsAndSoftBreaks()
{
    QTextDocument doc;
    const QString soft(QChar(0x2028));
    doc.setPlainText(QStringLiteral("ab") + soft + QStringLiteral("cde\nf"));
    // The view counts the rows of a block; a plain document has one per block.
    doc.firstBlock().setLineCount(2);
    RowGeometry geometry(&doc);
    geometry.setFont(frmDocument::documentFont(), 80);
    QCOMPARE(geometry.rowCount(), 3);
    const RowGeometry::Row second = geometry.row(1);
    QCOMPARE(second.start, 3);
    QCOMPARE(second.end, 6);
    QCOMPARE(geometry.x(second, 3), 0.0);
    QCOMPARE(geometry.rowOf(4), 1);
    QCOMPARE(geometry.rowOf(7), 2);
    QCOMPARE(geometry.row(2).block.text(), QStringLiteral("f"));
}

void TestRowGeometry::widthBoundCountsTabs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tabs only") << QStringLiteral("\t\t\t\t");
    QTest::newRow("tabs between words") << QStringLiteral("a\tbc\tあいう\t\td\t");
    QTest::newRow("a tab just before a stop") << QStringLiteral("abcdefghi\tj");
    QTest::newRow("long row with tabs") << repeated(QStringLiteral("ab\tあい\tx\t"), 1200);
}

void TestRowGeometry::widthBoundCountsTabs()
{
    // The bound the view takes for the width of a block it does not shape (a page opened)
    // must reach the row's end, or the scroll bar stops short of it.
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setPlainText(text);
    RowGeometry geometry(&doc);
    geometry.setFont(frmDocument::documentFont(), 80);
    QCOMPARE_GE(geometry.blockWidthBound(doc.firstBlock()), geometry.blockWidth(doc.firstBlock()));
}

QUILLMERE_TEST_MAIN(TestRowGeometry)
#include "tst_rowgeometry.moc"
