// SPDX-License-Identifier: GPL-3.0-or-later
// Typing help for markup: what "</" closes as a browser reads the page, what may follow a
// typed "<", a space in a tag or a value's quote, and what taking a name inserts.
#include "core/markup/HtmlNames.h"
#include "core/markup/MarkupCompletion.h"

#include <QTest>

using namespace markup;

// Feeds page text cut off at the caret to the completion functions and compares the answers with
// tables of expected ones. Qt Test fills the rows from a slot whose name ends in _data, then runs
// the slot of the same name without that ending once for each row. A row passes its values by
// column name, so the tests share no state of their own. The last test takes no rows and checks
// the name tables that completion draws on.
class TestMarkupCompletion : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the two slots by name alone. Renaming one without the other leaves QFETCH with
    // no data to find, and the test fails.
    void endTagCloses_data();
    void endTagCloses();
    void namesAfterWhatIsTyped_data();
    void namesAfterWhatIsTyped();
    void takingANameInserts_data();
    void takingANameInserts();
    void tablesAgree();
};

void TestMarkupCompletion::endTagCloses_data()
{
    // The text before the caret, ending with the typed "</"; what goes after it.
    QTest::addColumn<QString>("text");
    // Values are streamed into a row in the order the columns were added, and their types must
    // match. A plain string literal is stored as a QString read from UTF-8, which the Japanese
    // rows below depend on.
    QTest::addColumn<QString>("inserted");
    QTest::newRow("nothing open") << "plain </"
                                  << "";
    QTest::newRow("one element") << "<b>bold</"
                                 << "b>";
    // div, span and i are opened and </i> takes the i off again, so the innermost element still
    // open is span.
    QTest::newRow("innermost of nested") << "<div><span><i>x</i></"
                                         << "span>";
    QTest::newRow("closed ones are gone") << "<div><span>x</span></"
                                          << "div>";
    // None of these tags may stay on the list of open elements. If link did, the answer would be
    // "link>" instead of "div>".
    QTest::newRow("void elements never open")
        << "<div>a<br>b<img src=x.gif><hr><input type=text><meta charset=x><link rel=x></"
        << "div>";
    // hr cannot stand inside a p, so it closes the open p and only div is left.
    QTest::newRow("hr ends a p") << "<div><p>a<hr></"
                                 << "div>";
    QTest::newRow("self-closing void") << "<div><br/><img src=\"a\" /></"
                                       << "div>";
    QTest::newRow("a p ends at a block") << "<p>one<div>two</"
                                         << "div>";
    // The second p closes the first, and </div> matches no open element and is ignored, so the
    // second p is still open.
    QTest::newRow("a p ends at the next p") << "<body><p>one<p>two</div></"
                                            << "p>";
    // ul has already closed the p, so the later </p> finds none to close. It must not take the div
    // off in its place.
    QTest::newRow("ended p leaves its parent") << "<div><p>one<ul><li>x</li></ul></p></"
                                               << "div>";
    // The second li closes the first and </li> closes the second. Were the first left open, the
    // answer would be "li>".
    QTest::newRow("li ends at the next li") << "<ul><li>one<li>two</li></"
                                            << "ul>";
    // A new li closes an earlier one only within the same list. The inner ul stands between the
    // two here, so the outer li stays open, and </ul> closes the inner li together with its list.
    QTest::newRow("li keeps nested lists") << "<ul><li>one<ul><li>in</ul></"
                                           << "li>";
    QTest::newRow("dt and dd end each other") << "<dl><dt>term<dd>desc<dt>next</dt></"
                                              << "dl>";
    // The second td closes the first, then the second tr closes both that td and its row. After
    // </td> the second row is the innermost element open.
    QTest::newRow("cells end cells and rows rows") << "<table><tr><td>a<td>b<tr><td>c</td></"
                                                   << "tr>";
    QTest::newRow("a row ends the cell") << "<table><tbody><tr><td>a<tr></tr></"
                                         << "tbody>";
    // tbody closes three levels at once: the th, its tr and the thead. The row inside it is closed
    // by its own end tag, which leaves tbody.
    QTest::newRow("a section ends the section")
        << "<table><thead><tr><th>h<tbody><tr><td>d</td></tr></"
        << "tbody>";
    QTest::newRow("options end options") << "<select><option>one<option>two</option></"
                                         << "select>";
    // The second optgroup closes option a and then the first optgroup, since neither may hold an
    // optgroup. Its own option is closed explicitly.
    QTest::newRow("optgroup ends option and optgroup")
        << "<select><optgroup><option>a<optgroup><option>b</option></"
        << "optgroup>";
    QTest::newRow("a heading ends a heading") << "<body><h1>title<h2>sub</h2></"
                                              << "body>";
    // With no doctype the page is read in quirks mode, where a table may sit inside a p. </table>
    // closes the td and tr with it, and the p is still open.
    QTest::newRow("quirks: a table stays in a p") << "<p>a<table><tr><td>x</table></"
                                                  << "p>";
    // The doctype switches to standards mode, where table closes the p first. After </table>
    // nothing is open, so nothing is inserted.
    QTest::newRow("standards: a table ends the p")
        << "<!DOCTYPE html><p>a<table><tr><td>x</table></"
        << "";
    QTest::newRow("end tag of something not open") << "<div>x</span></"
                                                   << "div>";
    // The search for an open span stops at the div, so </span> closes nothing and div remains
    // innermost. Compare the next row but one, where the end tag of a block does reach past inline
    // elements.
    QTest::newRow("stray end stops at a block") << "<span><div>x</span></"
                                                << "div>";
    // </div> closes em and span on its way to the div, which leaves nothing open.
    QTest::newRow("block end closes what is inside") << "<div><span><em>x</div></"
                                                     << "";
    // </b> takes the b away but not the i opened inside it. A browser carries such formatting on,
    // so i is still waiting for its end tag.
    QTest::newRow("misnested formatting") << "<div><b><i>x</b></"
                                          << "i>";
    QTest::newRow("a link ends a link") << "<a href=1>one<a href=2>two</a></"
                                        << "";
    QTest::newRow("tags in a comment") << "<div><!-- <span> --></"
                                       << "div>";
    QTest::newRow("end tag in a comment") << "<div><!-- </div> --></"
                                          << "div>";
    // The div is open, but the caret is inside an unfinished comment, where "</" is only text.
    QTest::newRow("typed inside a comment") << "<div><!-- </"
                                            << "";
    // Script content is plain text up to </script>. Read as markup, "a<b" or the quoted "<p>"
    // would open elements and hide the div.
    QTest::newRow("tags in a script") << "<div><script>if (a<b) x = \"<p>\"</script></"
                                      << "div>";
    QTest::newRow("closing the script itself") << "<div><script>var s = \"<b>\";</"
                                               << "script>";
    QTest::newRow("tags in a style") << "<style>p > b { }</style><i>x</"
                                     << "i>";
    // A title holds text only, so "<b>" in it opens nothing and the title itself is what gets
    // closed.
    QTest::newRow("in a title") << "<head><title>A <b> title</"
                                << "title>";
    QTest::newRow("typed in an attribute value") << "<p><a title=\"</"
                                                 << "";
    // The tag of a has not ended yet, so neither it nor the open p is offered.
    QTest::newRow("typed in a tag") << "<p><a </"
                                    << "";
    QTest::newRow("tag across lines") << "<div\nclass=\"x\"\n><em\n>a</"
                                      << "em>";
    // A ">" inside quotes of either kind does not end the tag.
    QTest::newRow("a > in a quoted value") << "<div title=\"a>b\"><span title='>'>x</"
                                           << "span>";
    QTest::newRow("html, head, body") << "<html><head></head><body></"
                                      << "body>";
    // In SVG the slash really closes the element, so circle is not left open although it is no
    // void element of HTML.
    QTest::newRow("foreign self-closing") << "<svg><circle r=\"1\"/></"
                                          << "svg>";
    QTest::newRow("ruby") << "<ruby>漢<rt>かん<rt>じ</"
                          << "rt>";
    QTest::newRow("upper case page") << "<HTML><BODY><P>text<B>bold</"
                                     << "B>";
    // The case follows the majority of the page's tags, not the element's own start tag: HTML,
    // BODY and P are upper case against a single lower case b, so "B>" is inserted.
    QTest::newRow("majority upper, element written lower") << "<HTML><BODY><P>one</P><b>x</"
                                                           << "B>";
    QTest::newRow("majority lower, element written upper") << "<html><body><p>one</p><B>x</"
                                                           << "b>";
    // Counting end tags too, two tags are lower case (<b>, </b>) and two upper case (DIV, SPAN).
    // With no majority the name is copied as its start tag wrote it.
    QTest::newRow("a tie keeps the start tag's case") << "<b>a</b><DIV><SPAN>x</"
                                                      << "SPAN>";
    QTest::newRow("Japanese text") << "<P>みどり町は<B>豊かな自然</"
                                   << "B>";
    // Only ASCII letters change case, as a browser folds names: a byte the page kept as a lone
    // surrogate, and a full-width letter, stay what they were.
    const QString kept = QString(QChar(0xDCF3)) + QStringLiteral("ｂ");
    // P and B outweigh the one lower case name, so x becomes X. A full Unicode conversion would
    // also turn the full-width letter into its capital, and the end tag would no longer match.
    QTest::newRow("other characters of a name kept")
        << QStringLiteral("<P><B><x") + kept + QStringLiteral(">a</")
        << QStringLiteral("X") + kept + u'>';
}

void TestMarkupCompletion::endTagCloses()
{
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    QCOMPARE(EndTagCompletion(text), inserted);
}

void TestMarkupCompletion::namesAfterWhatIsTyped_data()
{
    // The text before the caret; what is completed there and the names offered.
    QTest::addColumn<QString>("text");
    // The enum is carried as an int, so the test casts the kind it gets back before comparing.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("names");
    const int none = int(CompletionKind::None);
    const int element = int(CompletionKind::Element);
    const int attribute = int(CompletionKind::Attribute);
    const int value = int(CompletionKind::Value);
    QTest::newRow("< and a letter") << "<html><ta" << element << "ta"
                                    << ""
                                    << "table";
    QTest::newRow("upper case page") << "<HTML><BODY><B" << element << "B"
                                     << ""
                                     << "B BASE BASEFONT BDI BDO BIG BLOCKQUOTE BODY BR BUTTON";
    // The page's upper case tags count for more than the lower case letters being typed.
    QTest::newRow("lower typed on an upper page") << "<HTML><BODY><fie" << element << "fie"
                                                  << ""
                                                  << "FIELDSET";
    // With no complete tag to go by, the typed letters decide the case. h1 to h6 come before head
    // because digits sort before letters.
    QTest::newRow("no tags: what is typed") << "<h" << element << "h"
                                            << ""
                                            << "h1 h2 h3 h4 h5 h6 head header hgroup hr html";
    QTest::newRow("HTML5 names") << "<p><sec" << element << "sec"
                                 << ""
                                 << "section";
    // The place is still recognised as an element name with its prefix; only the list of names is
    // empty.
    QTest::newRow("no such element") << "<p><zz" << element << "zz"
                                     << ""
                                     << "";
    // A "<" needs a letter straight after it to begin a tag, so neither this row nor the next one
    // completes anything.
    QTest::newRow("< alone") << "a <" << none << ""
                             << ""
                             << "";
    QTest::newRow("a < in text") << "a < b" << none << ""
                                 << ""
                                 << "";
    QTest::newRow("in a comment") << "<!-- <ta" << none << ""
                                  << ""
                                  << "";
    QTest::newRow("in a script") << "<script>if (a<b" << none << ""
                                 << ""
                                 << "";
    QTest::newRow("end tag name") << "<b>x</b" << none << ""
                                  << ""
                                  << "";
    // Nothing is typed yet, so every attribute that fits br is offered, with clear sorted in among
    // the general ones.
    QTest::newRow("after a space in a start tag")
        << "<p><br " << attribute << ""
        << "br"
        << "accesskey class clear contenteditable dir draggable hidden id lang onclick "
           "ondblclick onkeydown onkeypress onkeyup onmousedown onmousemove onmouseout "
           "onmouseover onmouseup spellcheck style tabindex title translate";
    QTest::newRow("attribute typed on") << "<p><img s" << attribute << "s"
                                        << "img"
                                        << "sizes spellcheck src srcset style";
    // Given attributes are compared as whole names: src and style drop out, but srcset stays
    // although it begins with src.
    QTest::newRow("given attributes are left out")
        << "<p><img src=\"a.gif\" style=x s" << attribute << "s"
        << "img"
        << "sizes spellcheck srcset";
    // The element is reported in lower case however the page writes it, while the names offered
    // follow the page's case.
    QTest::newRow("upper case attributes") << "<P><IMG SRC=\"a.gif\" AL" << attribute << "AL"
                                           << "img"
                                           << "ALIGN ALT";
    QTest::newRow("tag over lines") << "<table\n  border=1\n  cellp" << attribute << "cellp"
                                    << "table"
                                    << "cellpadding";
    QTest::newRow("space in an end tag") << "<b>x</b " << none << ""
                                         << ""
                                         << "";
    // The values depend on the element as well as the attribute, as the next row shows for img.
    // They come in the order of their own list, not sorted.
    QTest::newRow("align of a paragraph") << "<p align=\"" << value << ""
                                          << "p"
                                          << "left center right justify";
    QTest::newRow("align of an image") << "<img align='" << value << ""
                                       << "img"
                                       << "top middle bottom left right";
    QTest::newRow("align typed on") << "<DIV ALIGN=\"ce" << value << "ce"
                                    << "div"
                                    << "center";
    // Without a quote the prefix is whatever stands between the "=" and the caret.
    QTest::newRow("unquoted value") << "<td valign=b" << value << "b"
                                    << "td"
                                    << "bottom baseline";
    QTest::newRow("target") << "<a href=\"x.htm\" target=\"" << value << ""
                            << "a"
                            << "_blank _self _parent _top";
    QTest::newRow("method") << "<form method=\"" << value << ""
                            << "form"
                            << "get post";
    QTest::newRow("type of input") << "<input type=\"ch" << value << "ch"
                                   << "input"
                                   << "checkbox";
    // Here "a" and "A" are different values, so this list must be neither folded to one case nor
    // stripped of names that differ only in case.
    QTest::newRow("type of a list keeps its case") << "<ol type=\"" << value << ""
                                                   << "ol"
                                                   << "1 a A i I";
    QTest::newRow("a value without a list") << "<a href=\"" << none << ""
                                            << ""
                                            << "";
    // An opening quote or a first letter is needed before values are offered; the bare "=" is not
    // enough.
    QTest::newRow("after the =") << "<p align=" << none << ""
                                 << ""
                                 << "";
    QTest::newRow("after the value") << "<p align=\"left\"" << none << ""
                                     << ""
                                     << "";
}

void TestMarkupCompletion::namesAfterWhatIsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(QString, element);
    QFETCH(QString, names);
    const CompletionContext context = CompletionAt(text);
    QCOMPARE(int(context.kind), kind);
    QCOMPARE(context.prefix, prefix);
    // The element matters only for attributes and values. Rows of the other two kinds leave the
    // column empty and it is not compared.
    if (context.kind != CompletionKind::Element && kind != int(CompletionKind::None))
        QCOMPARE(context.element, element);
    // Joining with spaces lets one string check both the names and their order. An empty list
    // joins to an empty string, so rows of kind None also prove that nothing is offered.
    QCOMPARE(CompletionCandidates(context, CompletionCase(text, context.prefix)).join(u' '), names);
}

void TestMarkupCompletion::takingANameInserts_data()
{
    // The text before the caret, the character after it, the name taken; what is inserted
    // and how many typed characters it replaces.
    QTest::addColumn<QString>("text");
    // A string rather than a character, so that an empty one can stand for the end of the text.
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("replace");
    QTest::addColumn<QString>("inserted");
    // "table" continues the typed "ta" exactly, so nothing is replaced and only the remaining
    // "ble" is inserted.
    QTest::newRow("element") << "<p><ta"
                             << ""
                             << "table" << 0 << "ble";
    // "TABLE" does not continue "ta" letter for letter, so both typed characters are replaced by
    // the whole name.
    QTest::newRow("element in another case") << "<P><ta"
                                             << ""
                                             << "TABLE" << 2 << "TABLE";
    // An attribute that takes a value also brings =" with it, leaving the caret where the value
    // goes. nowrap and NOSHADE below stand alone and get nothing added.
    QTest::newRow("attribute with a value") << "<a hr"
                                            << ""
                                            << "href" << 0 << "ef=\"";
    QTest::newRow("attribute standing alone") << "<td now"
                                              << ""
                                              << "nowrap" << 0 << "rap";
    QTest::newRow("upper boolean") << "<HR NO"
                                   << ""
                                   << "NOSHADE" << 0 << "SHADE";
    // The value was opened with a quote and none follows the caret, so the closing one is added.
    // In the next row the quote is already there and must not be doubled.
    QTest::newRow("value and its quote") << "<p align=\"c"
                                         << ""
                                         << "center" << 0 << "enter\"";
    QTest::newRow("quote already there") << "<p align='c"
                                         << "'"
                                         << "center" << 0 << "enter";
    QTest::newRow("unquoted value") << "<p align=c"
                                    << ">"
                                    << "center" << 0 << "enter";
    QTest::newRow("value in another case") << "<p align=\"CE"
                                           << ""
                                           << "center" << 2 << "center\"";
}

void TestMarkupCompletion::takingANameInserts()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QFETCH(QString, taken);
    QFETCH(int, replace);
    QFETCH(QString, inserted);
    // next[0] may only be read when the string is not empty; a null QChar tells the function that
    // nothing follows the caret.
    const CompletionEdit edit =
        CompletionInsertion(CompletionAt(text), taken, next.isEmpty() ? QChar() : next[0]);
    QCOMPARE(edit.replace, replace);
    QCOMPARE(edit.text, inserted);
}

void TestMarkupCompletion::tablesAgree()
{
    // Every name is lower case, sorted and once; every void element and every attribute with
    // values is a name of the tables.
    const QStringList& elements = ElementNames();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QCOMPARE(elements[i], elements[i].toLower());
        // Strictly less than the one before proves order and uniqueness in a single comparison,
        // since a repeated name would compare equal.
        if (i > 0)
            QVERIFY2(elements[i - 1] < elements[i], qPrintable(elements[i]));
    }
    for (const char* v : {"br", "img", "hr", "input", "meta", "link", "area", "col", "embed",
                          "param", "source", "track", "wbr", "base", "frame", "basefont"}) {
        QVERIFY2(IsVoidElement(QString::fromLatin1(v)), v);
        QVERIFY2(elements.contains(QLatin1String(v)), v);
    }
    // These have to stay open until something closes them. Only the void check is made here, not
    // whether the names are in the table.
    for (const char* v : {"p", "li", "div", "isindex", "td"})
        QVERIFY2(!IsVoidElement(QString::fromLatin1(v)), v);
    for (const QString& e : elements) {
        const QStringList attributes = AttributeNames(e);
        QVERIFY(std::is_sorted(attributes.begin(), attributes.end()));
        // is_sorted accepts equal neighbours, so repeats need their own check. It relies on the
        // sorting just verified, which puts equal names side by side.
        QVERIFY(std::adjacent_find(attributes.begin(), attributes.end()) == attributes.end());
    }
    // Attributes with values are attributes of their elements.
    const std::pair<const char*, const char*> withValues[] = {
        {"p", "align"},     {"img", "align"},  {"td", "valign"}, {"a", "target"},
        {"form", "method"}, {"input", "type"}, {"ol", "type"},   {"area", "shape"},
        {"th", "scope"},    {"meta", "name"},  {"br", "clear"},  {"frame", "scrolling"}};
    for (const auto& [e, a] : withValues) {
        QVERIFY2(AttributeNames(QString::fromLatin1(e)).contains(QLatin1String(a)), a);
        // An attribute that is listed but has no values would still complete by name, then offer
        // nothing once its quote is typed.
        QVERIFY2(!AttributeValues(QString::fromLatin1(e), QString::fromLatin1(a)).isEmpty(), a);
    }
}

// The tests work on strings alone, so no application object is created. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_APPLESS_MAIN(TestMarkupCompletion)
#include "tst_markupcompletion.moc"
