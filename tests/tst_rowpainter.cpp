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
    QList<QTextLayout::FormatRange> formats(const QTextBlock&, int from, int length) override
    {
        QList<QTextLayout::FormatRange> ranges;
        for (int at = from - from % 7; at < from + length; at += 7) {
            QTextLayout::FormatRange range;
            range.start = std::max(at, from) - from;
            range.length = std::min(at + 7, from + length) - from - range.start;
            range.format.setForeground(QColor::fromHsv((at / 7) % 3 * 120, 255, 160));
            ranges.append(range);
        }
        return ranges;
    }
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
    QTest::newRow("short row") << shortRow << 0 << false << -1 << -1 << -1 << QString();
    QTest::newRow("short row, coloured, selected, caret")
        << shortRow << 0 << true << 3 << 20 << 20 << QString();
    for (const int scroll : {0, 7001, 20000, 150000}) {
        QTest::addRow("long row at %d", scroll)
            << longRow << scroll << false << -1 << -1 << -1 << QString();
        QTest::addRow("long row at %d, coloured", scroll)
            << longRow << scroll << true << -1 << -1 << -1 << QString();
    }
    QTest::newRow("long row with tabs, coloured")
        << tabbedRow << 20000 << true << -1 << -1 << -1 << QString();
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

    const int height = QFontMetrics(font).height() + 2 * Margin;
    const QRect exposed(0, 0, 640, height);
    QImage shown(exposed.size(), QImage::Format_RGB32);
    shown.fill(Paper);
    {
        QPainter painter(&shown);
        RowPainter(geometry).paintTextLine(painter, row, Margin - scroll, Margin, exposed, look);
    }

    // The whole row in one layout, the composition in its text at the caret.
    QString whole = line;
    QList<QTextLayout::FormatRange> formats;
    if (coloured) {
        formats = stripes.formats(row.block, 0, int(line.size()));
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
    QTextLayout layout(whole, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TabStop);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine().setLineWidth(16777216.0);
    layout.endLayout();
    QList<QTextLayout::FormatRange> selections;
    if (selectionStart >= 0) {
        QTextLayout::FormatRange range;
        range.start = selectionStart;
        range.length = std::min<int>(selectionEnd, int(line.size()) + 1) - selectionStart;
        range.format.setBackground(look.highlight);
        range.format.setForeground(look.highlightedText);
        selections.append(range);
    }
    QImage expected(exposed.size(), QImage::Format_RGB32);
    expected.fill(Paper);
    {
        QPainter painter(&expected);
        painter.setPen(Ink);
        const QPointF offset(Margin - scroll, Margin);
        layout.draw(&painter, offset, selections, exposed);
        if (caret >= 0)
            layout.drawCursor(&painter, offset, caret + int(preedit.size()), 1);
    }
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestRowPainter)
#include "tst_rowpainter.moc"
