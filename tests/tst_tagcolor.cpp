// SPDX-License-Identifier: GPL-3.0-or-later
// Markup in colour: the View menu's switch, its setting, the colours a document view draws,
// and that the colours kept after edits equal a reading from the start.
#include "support/TestSupport.h"

#include "core/app/WindowSettings.h"
#include "core/markup/Templates.h"
#include "core/platform/AppTitle.h"
#include "core/platform/Settings.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/markup/MarkupColouring.h"
#include "gui/view/DocumentTextEdit.h"

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRandomGenerator>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

using markup::MarkupKind;

namespace
{

// The colouring is found as a child of the text document, not of the view. A null result means the
// document has no colouring, and the tests below use exactly that to tell off from on.
markup::MarkupColouring* colouringOf(DocumentTextEdit* view)
{
    return view->document()->findChild<markup::MarkupColouring*>();
}

// One letter per character, as the colouring gives them line by line; "/" at line breaks.
QString keptKinds(markup::MarkupColouring* colouring, QTextDocument* doc)
{
    // Indexed by the kind's integer value, 0 to 7, with 0 as the dot for characters in no run.
    // freshKinds holds the same table, and a new kind needs a letter in both or the comparison
    // loses its meaning.
    static const char letters[] = ".tnvcrds";
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A block's length counts its separator, hence the minus one. An empty line gives an empty
        // string here and still gets its slash below.
        QString line(b.length() - 1, u'.');
        // Run starts count from the start of the block. Each replacement is as long as what it
        // replaces, so the starts of later runs stay right.
        for (const markup::MarkupRun& r : colouring->runs(b, 0, b.length() - 1))
            line.replace(r.start, r.length, QString(r.length, QLatin1Char(letters[int(r.kind)])));
        out += line;
        // No slash after the last block, so the result is as long as the document's raw text and
        // can be compared with freshKinds position by position.
        if (b.next().isValid())
            out += u'/';
    }
    return out;
}

// The same, read from the start in one go.
QString freshKinds(QTextDocument* doc)
{
    static const char letters[] = ".tnvcrds";
    // Raw text separates blocks with U+2029. Each becomes one newline before tokenizing, which
    // keeps every offset equal to the document position.
    QString text = doc->toRawText();
    text.replace(QChar(0x2029), u'\n');
    QString out(text.size(), u'.');
    for (const markup::MarkupRun& r : markup::TokenizeText(text)) {
        // The second bound keeps a run that reaches past the end of the text from writing outside
        // the string.
        for (int i = r.start; i < r.start + r.length && i < text.size(); ++i)
            out[i] = QLatin1Char(letters[int(r.kind)]);
    }
    // Done after the runs, because one run can span several lines, as a comment does. Its letter
    // on the newline gives way to the slash that keptKinds writes there.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            out[i] = u'/';
    }
    return out;
}

// Relative luminance of an sRGB colour: each channel is made linear, then weighted by how bright
// the eye finds it. Black gives 0 and white gives 1.
double luminance(const QColor& c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the two colours does not matter. Black on white gives 1.05 / 0.05 = 21, and two
// equal colours give 1.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A page of about 120,000 bytes in code page 932 that is one line, as minified pages are.
QString oneLinePage()
{
    const QString unit = QStringLiteral(
        "みどり町は県の北西部に位置し、<B>豊かな自然</B>と古い町並みが残る静かな町です。"
        "<A href=\"spot.htm\">観光スポット</A>｜Open 9:00-17:00, tel 012-345-6789. ");
    QString page = QStringLiteral("<P>");
    int bytes = 3;
    // Goes round the unit one character at a time and stops wherever the size is reached, so the
    // page may end inside a tag. The last character adds one or two bytes, which makes the total
    // 119,998 or 119,999.
    for (int i = 0; bytes < 119998; i = (i + 1) % int(unit.size())) {
        page += unit.at(i);
        // ASCII takes one byte in code page 932 and the other characters of this unit take two.
        bytes += unit.at(i).unicode() < 0x80 ? 1 : 2;
    }
    return page;
}

// Markup where nearly every character's state differs from its neighbour's, with references
// and end tags that are only known by looking ahead.
QString denseMarkup(bool lines)
{
    // The references are chosen for their near misses: "&notin;" is a name of its own, while
    // "&notit;" only begins like "&not", and "&ampx" has no semicolon. A reader has to go past the
    // shorter name to tell them apart.
    static const QStringList pieces = {"<a href=\"x&amp;y\" title='&notin;'>",
                                       "&amp;&#x3042;&#12354;",
                                       "</a>",
                                       "<!-- c -- d -->",
                                       "<script>if (a<b) {}</script>",
                                       "<style>p>a{}</style>",
                                       "&notit;",
                                       "&ampx",
                                       "<b c=d&lt>",
                                       "<!DOCTYPE x>",
                                       "<title>t<b></title>",
                                       "&CounterClockwiseContourIntegral;",
                                       " "};
    // A fixed seed gives the same page in each run, so a failure can be repeated.
    QRandomGenerator random(64);
    QString page;
    while (page.size() < 6000) {
        page += pieces[random.bounded(int(pieces.size()))];
        // The second draw happens only when lines is true. The two variants therefore differ in
        // their sequence of pieces too, not just in line breaks.
        if (lines && random.bounded(4) == 0)
            page += QStringLiteral("\r\n");
    }
    return page;
}

// Grabbing the widget itself would paint it anew and hide a missed row, so the picture is taken
// from the screen. It covers the whole top-level window, not just w.
QImage windowPixels(QWidget* w)
{
    // What the window shows now, from its backing store: rows a repaint missed stay stale.
    return w->screen()->grabWindow(w->window()->winId()).toImage();
}

// Counts exact matches only. Antialiased edge pixels are blends and do not count, so a result
// above zero means some glyph has a pixel in the full colour.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    }
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared and takes the rows for a test from the slot
// of the same name ending in _data. Renaming one of such a pair without the other leaves the test
// without its rows.
class TestTagColor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void coloursReadOnThePaleGreen();
    void menuItemAfterTheViewItems();
    void switchColoursEveryDocumentAndIsKept();
    void editsKeepColoursAsReadFromTheStart_data();
    void editsKeepColoursAsReadFromTheStart();
    void rowsBeyondAnEditAreRepainted_data();
    void rowsBeyondAnEditAreRepainted();
    void selectionWinsOverColours();
    void offDrawsAsWithoutColouring();
    void coloursNeverSplitACluster_data();
    void coloursNeverSplitACluster();
};

// Qt Test calls this before each test function and each data row, so each starts with no stored
// switch. It does not run between the two halves of a single test, which
// switchColoursEveryDocumentAndIsKept relies on.
void TestTagColor::init()
{
    clearSettings();
}

void TestTagColor::coloursReadOnThePaleGreen()
{
    MainFixture f;
    frmDocument* doc = f.newDocument(QString());
    const QColor base = doc->txtText->palette().color(QPalette::Base);
    const QColor text = doc->txtText->palette().color(QPalette::Text);
    // Starting with the plain text colour means a markup colour fails if it equals ordinary text,
    // as well as if it equals another kind's colour.
    QList<QColor> seen{text};
    // Starts at 1 because kind 0 is text outside markup. 4.5 : 1 is the usual accessibility
    // minimum for text of normal size.
    for (int k = 1; k < markup::MarkupKindCount; ++k) {
        const QColor c = markup::MarkupColour(MarkupKind(k));
        QVERIFY2(contrast(c, base) >= 4.5,
                 qPrintable(QStringLiteral("kind %1: %2 : 1").arg(k).arg(contrast(c, base))));
        QVERIFY2(!seen.contains(c), qPrintable(c.name()));
        seen.append(c);
    }
}

void TestTagColor::menuItemAfterTheViewItems()
{
    MainFixture f;
    QAction* item = f.main->action(QStringLiteral("mnuViewTagColor"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("タグに色を付ける(&H)"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked()); // off at the first start
    auto* view = qobject_cast<QMenu*>(f.main->action(QStringLiteral("mnuView"))->menu());
    QVERIFY(view);
    const QList<QAction*> items = view->actions();
    // Last but the typing help that follows it.
    const qsizetype at = items.indexOf(item);
    // Comes before the neighbours are looked up, since a mismatch leaves the function here. With
    // ten items, the switch is at 8, the separator at 7, the live preview at 6, the browser at 5
    // and the typing help at 9.
    QCOMPARE(at, items.size() - 2);
    QCOMPARE(items.last(), f.main->action(QStringLiteral("mnuViewCompletion")));
    QVERIFY(items.at(at - 1)->isSeparator());
    // Below Browser preview and the live preview that follows it.
    QCOMPARE(items.indexOf(f.main->action(QStringLiteral("mnuLivePreview"))), at - 2);
    QCOMPARE(items.indexOf(f.main->action(QStringLiteral("mnuBrowser"))), at - 3);
}

void TestTagColor::switchColoursEveryDocumentAndIsKept()
{
    {
        // The inner scope destroys this fixture before the next one is built, so the second half
        // sees only what was written to the settings.
        MainFixture f;
        frmDocument* before = f.newDocument(markup::NewPageTemplate());
        // Shows that the colouring found later comes from the switch and was not there from the
        // start.
        QVERIFY(!colouringOf(before->txtText));
        f.trigger("mnuViewTagColor");
        QVERIFY(f.main->action(QStringLiteral("mnuViewTagColor"))->isChecked());
        // The default is an empty string, so a setting that was never written cannot pass for "1".
        QCOMPARE(platform::GetSetting(platform::AppTitle, QStringLiteral("Settings"),
                                      QStringLiteral("TagColor"), QString()),
                 QStringLiteral("1"));
        for (QMdiSubWindow* sub : f.children())
            QVERIFY(colouringOf(sub->widget()->findChild<DocumentTextEdit*>()));
        // Opened while the switch is on, so it must get its colouring when it is created, not from
        // the switch being triggered.
        frmDocument* after = f.newDocument(markup::FrameRowsTemplate());
        QVERIFY(colouringOf(after->txtText));
        // The text, its undo history and its saved form stay as they were.
        QCOMPARE(TextArea(before->txtText).text(), markup::NewPageTemplate());
        // Character formats set through a cursor would mark the document as modified and add undo
        // steps. These two checks fail if colours are ever applied that way.
        QVERIFY(!before->txtText->document()->isModified());
        QVERIFY(!before->txtText->document()->isUndoAvailable());
    }
    {
        // The next start colours its first page, and switching off takes every colouring away.
        MainFixture f;
        QVERIFY(f.main->action(QStringLiteral("mnuViewTagColor"))->isChecked());
        // Nothing has been opened in this half yet, so the one child is the page the main window
        // starts with.
        QCOMPARE(f.children().size(), 1);
        auto* first = f.children().first()->widget()->findChild<DocumentTextEdit*>();
        QVERIFY(colouringOf(first));
        f.newDocument(QStringLiteral("<b>x</b>"));
        f.trigger("mnuViewTagColor");
        for (QMdiSubWindow* sub : f.children())
            QVERIFY(!colouringOf(sub->widget()->findChild<DocumentTextEdit*>()));
        // Switching off has to be stored as well, or the next start would bring the colours back.
        QVERIFY(!LoadTagColor(platform::AppTitle));
    }
}

void TestTagColor::editsKeepColoursAsReadFromTheStart_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("edits");
    QTest::newRow("new page") << markup::NewPageTemplate() << 400;
    QTest::newRow("frame set, rows") << markup::FrameRowsTemplate() << 400;
    QTest::newRow("frame set, columns") << markup::FrameColsTemplate() << 400;
    QTest::newRow("one-line page of 120,000 bytes") << oneLinePage() << 150;
    QTest::newRow("dense markup, one line") << denseMarkup(false) << 600;
    QTest::newRow("dense markup, short lines") << denseMarkup(true) << 600;
}

void TestTagColor::editsKeepColoursAsReadFromTheStart()
{
    QFETCH(QString, page);
    QFETCH(int, edits);
    // Mostly fragments that open or close something, so one insertion can change the state of all
    // the text after it. U+2028 breaks a line without starting a new block, and the full-width
    // brackets are plain text.
    static const QStringList pieces = {
        "<",        ">",          "\"",      "'",        "=",        " ",         "-",
        "!",        "&",          ";",       "/",        "a",        "b",         "\n",
        "<!--",     "-->",        "&amp",    "&#x3042;", "<script>", "</script>", "<STYLE>",
        "</style>", "<A href=\"", "<title>", "</TITLE>", "みどり",   "＜ｂ＞",    "<!DOCTYPE html>",
        "<?",       "\u2028"};
    static const QStringList pastes = {
        markup::NewPageTemplate(), QStringLiteral("<P>a<!-- b\r\n-- c -->\r\n<B x='1'>y</B>\r\n"),
        QStringLiteral("<script>if (a<b) {}\r\n</script>\r\n"),
        QStringLiteral("\"><a title=\"x\r\n")};
    MainFixture f;
    f.showActive();
    f.trigger("mnuViewTagColor");
    frmDocument* doc = f.newDocument(page);
    QTextDocument* text = doc->txtText->document();
    markup::MarkupColouring* colouring = colouringOf(doc->txtText);
    QVERIFY(colouring);
    // A fixed seed makes the edit number in a failure message repeatable.
    QRandomGenerator random(28);
    for (int e = 0; e < edits; ++e) {
        QTextCursor cursor(text);
        // characterCount includes the final separator, so size is the last valid cursor position.
        // Drawing below size + 1 allows an insertion at the very end, and gives 0 in an empty
        // document.
        const int size = text->characterCount() - 1;
        const int at = int(random.bounded(size + 1));
        cursor.setPosition(at);
        QString what;
        switch (random.bounded(5)) {
        case 4: // undo, or redo what was undone
            what = QStringLiteral("undo");
            // Redo needs both a step to redo and a won toss, otherwise it is undo. With nothing to
            // undo, the call changes nothing.
            if (text->isRedoAvailable() && random.bounded(2))
                text->redo();
            else
                text->undo();
            break;
        case 0:
        case 1: // typing
            what = pieces[random.bounded(int(pieces.size()))];
            cursor.insertText(what);
            break;
        case 2: { // deleting
            // About one deletion in eight takes up to 299 characters and the others up to 11. A
            // length of 0 selects nothing and leaves the text alone.
            const int length = int(random.bounded(random.bounded(8) == 0 ? 300 : 12));
            cursor.setPosition(std::min(size, at + length), QTextCursor::KeepAnchor);
            // The length is read before the removal, because afterwards the selection is empty.
            what = QStringLiteral("delete %1").arg(cursor.selectedText().size());
            cursor.removeSelectedText();
            break;
        }
        default: // a paste of markup, over a selection now and then
            if (random.bounded(2))
                cursor.setPosition(std::min(size, at + int(random.bounded(40))),
                                   QTextCursor::KeepAnchor);
            what = pastes[random.bounded(int(pastes.size()))];
            // The line ends are changed in a copy, so the failure message still shows the paste as
            // it was listed.
            cursor.insertText(QString(what).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            break;
        }
        // Paints read a part here and there, as the view does; every few edits all of it.
        const QTextBlock block = text->findBlock(int(random.bounded(text->characterCount())));
        // The result is dropped. Block length includes the separator and is at least 1, as bounded
        // needs, while the 200 may reach past the end of the block.
        colouring->runs(block, int(random.bounded(block.length())), 200);
        // A page that stays at 5,000 characters or more is compared at edits 0, 5, 10 and so on,
        // 30 times in 150 edits. Shorter ones are compared after every edit.
        if (e % 5 == 0 || text->characterCount() < 5000) {
            const QString kept = keptKinds(colouring, text);
            const QString fresh = freshKinds(text);
            if (kept != fresh) {
                int i = 0;
                while (i < kept.size() && kept.at(i) == fresh.at(i))
                    ++i;
                // The three excerpts start at the same offset, up to 30 characters before the
                // difference, so each letter can be matched to its character.
                QFAIL(qPrintable(QStringLiteral("edit %1 (%2 at %3): first difference at %4:\n%5\n"
                                                "%6\n%7")
                                     .arg(e)
                                     .arg(what)
                                     .arg(at)
                                     .arg(i)
                                     .arg(text->toRawText().mid(std::max(0, i - 30), 60))
                                     .arg(kept.mid(std::max(0, i - 30), 60))
                                     .arg(fresh.mid(std::max(0, i - 30), 60))));
            }
        }
        if (e % 20 == 0)
            QApplication::processEvents(); // and the view paints what it shows
    }
}

void TestTagColor::rowsBeyondAnEditAreRepainted_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("typed");
    const QString page = markup::NewPageTemplate();
    QTest::newRow("a comment opened at the top") << page << 0 << "<!--";
    QTest::newRow("a quote opened in the first tag") << page << 5 << "a=\"";
    QTest::newRow("a script started") << page << 0 << "<script>";
    QTest::newRow("a comment opened on a one-line page") << oneLinePage() << 3 << "<!--";
    // Only the next line changes: its words become attributes up to its ">".
    QTest::newRow("a tag opened that the next line closes")
        << QStringLiteral("x\r\nb c>") + QString(70, u'd') + QStringLiteral("\r\ne\r\nf\r\n") << 0
        << "<a";
}

void TestTagColor::rowsBeyondAnEditAreRepainted()
{
    QFETCH(QString, page);
    QFETCH(int, at);
    QFETCH(QString, typed);
    MainFixture f;
    f.showActive();
    f.trigger("mnuViewTagColor");
    frmDocument* doc = f.newDocument(page);
    doc->parentWidget()->showMaximized();
    DocumentTextEdit* view = doc->txtText;
    QTRY_VERIFY(view->isVisible());
    QApplication::processEvents();
    QTextCursor cursor(view->document());
    cursor.setPosition(at);
    view->setTextCursor(cursor);
    // Events run after each character, so each state in between is painted too. For "<!--" only
    // the fourth character opens the comment, and the rows below must change then.
    for (const QChar c : typed) {
        typeText(view, QString(c));
        QApplication::processEvents();
    }
    // This picture must be taken before the forced repaint, which would draw the stale rows
    // correctly and leave nothing to find.
    const QImage afterEdits = windowPixels(view);
    view->viewport()->repaint();
    const QImage repainted = windowPixels(view);
    // Two failed grabs would be equal to each other, so an empty picture has to fail by itself.
    QVERIFY(!afterEdits.isNull());
    QCOMPARE(afterEdits, repainted);
}

void TestTagColor::selectionWinsOverColours()
{
    MainFixture f;
    f.showActive();
    f.trigger("mnuViewTagColor");
    frmDocument* doc = f.newDocument(QStringLiteral("<B>x</B>"));
    DocumentTextEdit* view = doc->txtText;
    QTRY_VERIFY(view->isVisible());
    const QColor tag = markup::MarkupColour(MarkupKind::Tag);
    // Without this check, the zero expected after selecting could also mean that the tag was never
    // drawn in its colour.
    QVERIFY(pixelsOf(view->viewport()->grab().toImage(), tag) > 0);
    view->selectAll();
    const QImage selected = view->viewport()->grab().toImage();
    QCOMPARE(pixelsOf(selected, tag), 0);
    // Either colour group will do, because whether the window is active depends on the desktop the
    // test runs on.
    QVERIFY(pixelsOf(selected, view->palette().color(QPalette::Active, QPalette::HighlightedText)) >
                0 ||
            pixelsOf(selected,
                     view->palette().color(QPalette::Inactive, QPalette::HighlightedText)) > 0);
}

void TestTagColor::offDrawsAsWithoutColouring()
{
    MainFixture f;
    f.showActive();
    frmDocument* doc = f.newDocument(markup::FrameColsTemplate());
    DocumentTextEdit* view = doc->txtText;
    QTRY_VERIFY(view->isVisible());
    const QImage plain = view->viewport()->grab().toImage();
    f.trigger("mnuViewTagColor");
    const QImage coloured = view->viewport()->grab().toImage();
    // Proves that the switch changed the picture, so the equality at the end cannot pass merely
    // because nothing was ever coloured.
    QVERIFY(coloured != plain);
    QVERIFY(pixelsOf(coloured, markup::MarkupColour(MarkupKind::AttributeValue)) > 0);
    f.trigger("mnuViewTagColor");
    QCOMPARE(view->viewport()->grab().toImage(), plain);
}

// Each row has a combining mark at or near the edge of a run, where drawing the runs separately
// could part the mark from its base character.
void TestTagColor::coloursNeverSplitACluster_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a voiced mark on the > of a tag") << QStringLiteral("<b>\u3099か\u3099</b>x");
    QTest::newRow("a kana and its voiced mark after a tag") << QStringLiteral("<b>か\u3099</b>x");
    QTest::newRow("an acute on the ; of a reference") << QStringLiteral("a&amp;\u0301b <i>c</i>");
    QTest::newRow("a mark on a value's closing quote")
        << QStringLiteral("<a href=\"x\"\u0301>y</a>");
}

// A combining mark after a colour boundary joins the cluster it belongs to: the row is drawn
// where the view measures it, with colours as without, so painting and clicks agree.
void TestTagColor::coloursNeverSplitACluster()
{
    QFETCH(QString, text);
    MainFixture f;
    f.showActive();
    DocumentTextEdit* view = f.newDocument(text + QStringLiteral("\r\n") + text)->txtText;
    QTRY_VERIFY(view->isVisible());
    view->clearFocus(); // no caret in the pictures
    // The columns that hold ink, whatever its colour (edges antialiased in another colour may
    // differ by a pixel here and there, a row drawn apart by whole glyphs).
    const auto inkColumns = [view] {
        // Flattens the picture to one flag per column, true when any pixel in it differs from the
        // background. Both text rows fall into the same columns.
        const QImage image = view->viewport()->grab().toImage();
        const QRgb base = view->palette().color(QPalette::Base).rgb();
        QList<bool> columns(image.width(), false);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                columns[x] = columns[x] || image.pixel(x, y) != base;
        }
        return columns;
    };
    // Measured while the switch is still off, as init left it, so this is the layout the coloured
    // one is held against.
    const QList<bool> plain = inkColumns();
    f.trigger("mnuViewTagColor");
    QVERIFY(colouringOf(view));
    const QList<bool> coloured = inkColumns();
    // Must hold before the loop, which indexes both lists by the length of the first.
    QCOMPARE(coloured.size(), plain.size());
    QStringList apart;
    for (int x = 0; x < plain.size(); ++x) {
        if (coloured[x] != plain[x])
            apart << QString::number(x);
    }
    // The two columns allowed are for the whole picture, not for each row of text.
    QVERIFY2(apart.size() <= 2, qPrintable(QStringLiteral("ink moved at x ") + apart.join(u' ')));
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration, for the slots to be known to Qt Test.
QUILLMERE_TEST_MAIN(TestTagColor)
#include "tst_tagcolor.moc"
