// SPDX-License-Identifier: GPL-3.0-or-later
// The markup tokenizer: which characters a browser would read as a tag, an attribute, a
// comment, a reference; and that its kept states let a line be read in pieces.
#include "core/markup/MarkupTokenizer.h"

#include <QRandomGenerator>
#include <QTest>

using namespace markup;

namespace
{

// One letter per character: . text, t tag, n attribute name, v attribute value, c comment,
// r reference, d declaration, s script or style contents.
QString kinds(const QString& text)
{
    static const char letters[] = ".tnvcrds";
    QString out(text.size(), u'?');
    for (const MarkupRun& r : TokenizeText(text)) {
        for (int i = r.start; i < r.start + r.length && i < text.size(); ++i)
            out[i] = QLatin1Char(letters[int(r.kind)]);
    }
    return out;
}

// Lines of markup with the troubles of real pages: quotes, references, comments, raw text.
QString randomMarkup(QRandomGenerator& random, int length)
{
    static const QStringList pieces = {"<",
                                       ">",
                                       "</",
                                       "<!--",
                                       "-->",
                                       "--",
                                       "-",
                                       "!",
                                       "\"",
                                       "'",
                                       "=",
                                       " ",
                                       "\n",
                                       "&",
                                       "&amp",
                                       ";",
                                       "&#",
                                       "&#x3042;",
                                       "&notin;",
                                       "&not",
                                       "a",
                                       "b",
                                       "p",
                                       "x",
                                       "3",
                                       "href",
                                       "<script>",
                                       "</script>",
                                       "<style>",
                                       "</style",
                                       "<title>",
                                       "</title>",
                                       "<!DOCTYPE html>",
                                       "<?",
                                       "みどり",
                                       "＜ｂ＞",
                                       "<A href=\"",
                                       "<B>",
                                       "</B>",
                                       "<!-->",
                                       "<!--->",
                                       "/",
                                       "\t",
                                       "<br/>",
                                       "<SCRIPT",
                                       "<plaintext>",
                                       "&ampx",
                                       "&lt",
                                       "CounterClockwiseContourIntegral;"};
    QString out;
    while (out.size() < length)
        out += pieces[random.bounded(int(pieces.size()))];
    return out;
}

} // namespace

class TestMarkupTokenizer : public QObject
{
    Q_OBJECT
private slots:
    void kindsOfCharacters_data();
    void kindsOfCharacters();
    void piecesReadAsTheWhole();
    void stateLooksOnlyAShortWayAhead();
};

void TestMarkupTokenizer::kindsOfCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("tags, text between them plain")
        << "<b>x</b>" << "ttt.tttt";
    QTest::newRow("double-quoted attribute")
        << "<a href=\"x.htm\">" << "tttnnnntvvvvvvvt";
    QTest::newRow("unquoted and single-quoted values")
        << "<img src=a.gif alt='b c'>" << "tttttnnntvvvvvtnnntvvvvvt";
    QTest::newRow("> inside a quoted value does not end the tag")
        << "<a title=\"1>2\">x" << "tttnnnnntvvvvvt.";
    QTest::newRow("spaces around =")
        << "<a href = \"x\" b= 'y' c =z>" << "tttnnnntttvvvtnttvvvtnttvt";
    QTest::newRow("no space between attributes")
        << "<a href=\"x\"title=\"y\">" << "tttnnnntvvvnnnnntvvvt";
    QTest::newRow("= before a name starts the name")
        << "<p =x>" << "tttnnt";
    QTest::newRow("/ belongs to an unquoted value")
        << "<br/><a b c=d/>" << "ttttttttntntvvt";
    QTest::newRow("uppercase tags as in the templates")
        << "<HTML><BODY bgcolor=\"#FFFFFF\">" << "ttttttttttttnnnnnnntvvvvvvvvvt";
    QTest::newRow("comment with -- inside ends at -->")
        << "<!-- a -- b -->x" << "ccccccccccccccc.";
    QTest::newRow("<!--> is a whole comment")
        << "<!-->x" << "ccccc.";
    QTest::newRow("<!---> is a whole comment")
        << "<!--->x" << "cccccc.";
    QTest::newRow("--!> ends a comment")
        << "<!--x--!>y" << "ccccccccc.";
    QTest::newRow("comment over a line break")
        << "<!--a-\n-b-->c" << "cccccccccccc.";
    QTest::newRow("unclosed comment runs to the end")
        << "<p>a<!-- open\n<b>" << "ttt.ccccccccccccc";
    QTest::newRow("unclosed quote runs to the end")
        << "<a href=\"x>y\n<b>z" << "tttnnnntvvvvvvvvv";
    QTest::newRow("references valid and not")
        << "&amp; &amp &#12354; &#x3042; &#; &#x; &foo; &ampx &notit;"
        << "rrrrr.rrrr.rrrrrrrr.rrrrrrrr................rrrr..rrrr...";
    QTest::newRow("references in a value: &amp= and &ampx stay as written")
        << "<a href=\"?a=1&amp=2&ampx&amp;&lt\">" << "tttnnnntvvvvvvvvvvvvvvvvrrrrrrrrvt";
    QTest::newRow("a NUL right after a reference name")
        << QString::fromUtf16(u"&amp\0x <a href=\"&lt\0\">", 22) << "rrrr...tttnnnntvrrrvvt";
    QTest::newRow("reference in an unquoted value")
        << "<a href=x&amp;y>" << "tttnnnntvrrrrrvt";
    QTest::newRow("Japanese text, full-width brackets are not markup")
        << "みどり＜ｂ＞町<B>豊か</B>" << ".......ttt..tttt";
    QTest::newRow("a tag cut by a line break")
        << "<a\nhref=\"x\">y" << "tttnnnntvvvt.";
    QTest::newRow("< that opens nothing, </ that opens a comment, </> dropped")
        << "</ p>x</>y a < b <3" << "ccccc.ttt..........";
    QTest::newRow("doctype and declarations")
        << "<!DOCTYPE html>x<?xml v=\"1\"?>y<!ELEMENT x>z"
        << "ddddddddddddddd.ddddddddddddd.dddddddddddd.";
    QTest::newRow("script contents up to its end tag")
        << "<script>if (a<b) x=\"</p>\";</script><b>"
        << "ttttttttsssssssssssssssssstttttttttttt";
    QTest::newRow("uppercase script, end tag with a space")
        << "<SCRIPT>a</SCRIPT >x" << "ttttttttstttttttttt.";
    QTest::newRow("</scriptx> does not end a script")
        << "<script>a</scriptx>b</script>c" << "ttttttttssssssssssssttttttttt.";
    QTest::newRow("escaped script: an inner <script> hides </script>")
        << "<script><!-- <script> </script> --></script>x"
        << "ttttttttsssssssssssssssssssssssssssttttttttt.";
    QTest::newRow("style contents")
        << "<style>p > a {}</style>x" << "tttttttsssssssstttttttt.";
    QTest::newRow("title: no tags inside, references are")
        << "<title>a<b>&amp;</title>d" << "ttttttt....rrrrrtttttttt.";
    QTest::newRow("textarea: no tags inside, references are")
        << "<textarea><b>&amp;</textarea>d" << "tttttttttt...rrrrrttttttttttt.";
    // clang-format on
}

void TestMarkupTokenizer::kindsOfCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(kinds(text), expected);
}

void TestMarkupTokenizer::piecesReadAsTheWhole()
{
    // A line read in pieces, each from the state the last one left, gives the runs of the
    // line read in one go: what the kept marks rely on.
    QRandomGenerator random(28);
    for (int round = 0; round < 300; ++round) {
        QString line = randomMarkup(random, 200);
        line.remove(u'\n');
        QList<MarkupRun> whole;
        const TokenizerState end = Tokenize(line, 0, int(line.size()) + 1, {}, &whole);
        QList<MarkupRun> pieces;
        TokenizerState st;
        for (int at = 0; at <= line.size();) {
            const int to = std::min(int(line.size()) + 1, at + 1 + int(random.bounded(70)));
            QList<MarkupRun> part;
            st = Tokenize(line, at, to, st, &part);
            for (const MarkupRun& r : part) {
                if (!pieces.isEmpty() && pieces.last().kind == r.kind &&
                    pieces.last().start + pieces.last().length == r.start)
                    pieces.last().length += r.length;
                else
                    pieces.append(r);
            }
            at = to;
        }
        QCOMPARE(pieces, whole);
        QVERIFY(st == end);
    }
}

void TestMarkupTokenizer::stateLooksOnlyAShortWayAhead()
{
    // The state at p does not depend on the text from p + LookAhead on: marks kept that far
    // before an edit stay true.
    QRandomGenerator random(2028);
    for (int round = 0; round < 500; ++round) {
        QString line = randomMarkup(random, 160);
        line.remove(u'\n');
        const int p = int(random.bounded(int(line.size())));
        const TokenizerState before = Tokenize(line, 0, p, {});
        const QString edited = line.left(p + LookAhead) + randomMarkup(random, 40).remove(u'\n');
        QVERIFY2(Tokenize(edited, 0, p, {}) == before, qPrintable(line));
        const QString cut = line.left(p + LookAhead);
        QVERIFY2(Tokenize(cut, 0, p, {}) == before, qPrintable(line));
    }
}

QTEST_APPLESS_MAIN(TestMarkupTokenizer)
#include "tst_markuptokenizer.moc"
