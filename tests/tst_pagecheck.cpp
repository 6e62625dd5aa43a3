// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a page: libtidy's problems placed on the page's own lines and columns, in Japanese;
// links and anchors looked up beside the page as a web server would; the program's own
// output checks clean.
#include "core/markup/PageCheck.h"
#include "core/markup/TableMarkup.h"
#include "core/markup/TagTable.h"
#include "core/markup/Templates.h"
#include "core/pages/DocumentFile.h"
#include "core/tools/CsvTable.h"
#include "core/tools/ValueReader.h"
#include "support/CoreSupport.h"

#include <tidy/tidy.h>

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace markup;

namespace
{

struct Expected {
    int line;
    int column;
    ProblemKind kind;
    int code;
};

QString describe(const PageCheckResult& result)
{
    QStringList lines;
    for (const PageProblem& p : result.problems)
        lines.append(QStringLiteral("%1:%2 %3 %4 %5")
                         .arg(p.line)
                         .arg(p.column)
                         .arg(p.kind == ProblemKind::Error ? "E" : "W")
                         .arg(p.code)
                         .arg(p.message));
    return lines.join(u'\n');
}

void compareProblems(const QString& text, const PageCheckResult& result,
                     const QList<Expected>& expected)
{
    QVERIFY2(result.status == CheckStatus::Checked, qPrintable(describe(result)));
    QVERIFY2(result.problems.size() == expected.size(), qPrintable(describe(result)));
    for (int i = 0; i < expected.size(); ++i) {
        const PageProblem& p = result.problems[i];
        const Expected& e = expected[i];
        QVERIFY2(p.line == e.line && p.column == e.column && p.kind == e.kind && p.code == e.code,
                 qPrintable(describe(result)));
        // The position is where line and column say, counting CR LF as two.
        int line = 1, column = 1;
        for (int k = 0; k < p.position; ++k) {
            if (text[k] == u'\r' || text[k] == u'\n') {
                k += text[k] == u'\r' && k + 1 < p.position && text[k + 1] == u'\n';
                ++line;
                column = 1;
            } else if (!text[k].isLowSurrogate() || !text[k - 1].isHighSurrogate()) {
                ++column;
            }
        }
        QCOMPARE(line, p.line);
        QCOMPARE(column, p.column);
    }
}

PageCheckResult checkFixture(const QString& name, QString* text = nullptr)
{
    const QString path = QStringLiteral(QM_FIXTURES "/pages/") + name;
    const documents::Page page = documents::DecodePage(readFileBytes(path));
    if (text)
        *text = page.text;
    return CheckPage(page.text, QFileInfo(path).absolutePath(), page.format.encoding);
}

// The new page with markup in place of its empty lines.
QString inNewPage(const QString& body)
{
    QString page = NewPageTemplate();
    const QString bodyTag = QStringLiteral("text=\"#000000\">\r\n");
    page.insert(page.indexOf(bodyTag) + bodyTag.size(), body);
    return page;
}

QString csvTable(const QString& csv)
{
    tools::ValueReader reader(csv);
    const auto table = std::get<tools::CsvTable>(tools::CsvToTable(reader));
    return TableMarkupText(QStringLiteral("1"), table.rows, table.columns,
                           [&](int r, int c) { return table.cell(r, c); });
}

} // namespace

class tst_PageCheck : public QObject
{
    Q_OBJECT
private slots:
    void fixturePages_data();
    void fixturePages();
    void lineEndsTabsAndWideCharacters_data();
    void lineEndsTabsAndWideCharacters();
    void ownOutputChecksClean_data();
    void ownOutputChecksClean();
    void doctypeNamesTheMode();
    void links_data();
    void links();
    void unsavedPageLooksForNoFile();
    void unreadablePages_data();
    void unreadablePages();
    void randomBytesNeverCrash();
    void everyCodeHasJapanese();
};

void tst_PageCheck::fixturePages_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<Expected>>("expected");
    const auto W = ProblemKind::Warning;
    const auto E = ProblemKind::Error;
    // <B> closed by </I>; a link left open before </BODY>; full-width characters before both.
    QTest::newRow("end tags out of order, code page 932")
        << "unclosed.htm"
        << QList<Expected>{{7, 7, W, NON_MATCHING_ENDTAG}, {8, 4, W, MISSING_ENDTAG_BEFORE}};
    // The open quote swallows the rest of the line: reported at its tag. bgcolor: at the
    // attribute itself.
    QTest::newRow("HTML5: open quote, removed markup")
        << "html5.htm"
        << QList<Expected>{{4, 7, W, MISMATCHED_ATTRIBUTE_WARN}, {5, 7, W, NEWLINE_IN_URI},
                           {5, 7, W, MISSING_QUOTEMARK},         {5, 7, W, MISSING_ENDTAG_FOR},
                           {5, 7, W, ILLEGAL_URI_CODEPOINT},     {7, 1, W, REMOVED_HTML5}};
    // A byte the code page cannot read is one character: the tag after it keeps its column.
    QTest::newRow("kept byte") << "kept.htm"
                               << QList<Expected>{{2, 7, W, UndecodableByte},
                                                  {2, 8, W, NON_MATCHING_ENDTAG}};
    QTest::newRow("UTF-8 page declaring Shift_JIS")
        << "charset.htm" << QList<Expected>{{2, 61, E, CharsetMismatch}};
}

void tst_PageCheck::fixturePages()
{
    QFETCH(QString, fixture);
    QFETCH(QList<Expected>, expected);
    QString text;
    const PageCheckResult result = checkFixture(fixture, &text);
    compareProblems(text, result, expected);
    for (const PageProblem& p : result.problems)
        QVERIFY2(!p.message.contains(QRegularExpression("[A-Za-z]{5,} [a-z]{2,}")),
                 qPrintable(p.message));
}

void tst_PageCheck::lineEndsTabsAndWideCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    // Each line: "<P>", something one column wide, then "<B>" closed by "</I>".
    QTest::newRow("tab") << "<P>\t<B>a</I>" << 5;
    QTest::newRow("full-width") << "<P>あ<B>a</I>" << 5;
    QTest::newRow("outside the BMP") << "<P>\U0001F600<B>a</I>" << 5;
    QTest::newRow("kept byte") << QString("<P>") + QChar(0xDC81) + "<B>a</I>" << 5;
    QTest::newRow("after markup") << "<P><I>x</I> <B>a</I>" << 13;
}

void tst_PageCheck::lineEndsTabsAndWideCharacters()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    // The line under test after a lone CR, a lone LF (which the editor keeps) and CR LF.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        const QString text = QStringLiteral("<HTML><HEAD><TITLE>x</TITLE></HEAD><BODY>") +
                             QLatin1String(end) + QStringLiteral("<P>a") + QLatin1String(end) +
                             line + QStringLiteral("\r\n</BODY></HTML>");
        const PageCheckResult result = CheckPage(text, QString(), platform::PageEncoding::Utf8);
        QList<PageProblem> tagProblems;
        for (const PageProblem& p : result.problems) {
            if (p.code == NON_MATCHING_ENDTAG)
                tagProblems.append(p);
        }
        QVERIFY2(tagProblems.size() == 1, qPrintable(describe(result)));
        QCOMPARE(tagProblems[0].line, 3);
        QCOMPARE(tagProblems[0].column, column);
        QCOMPARE(text.mid(tagProblems[0].position, 3), QStringLiteral("<B>"));
    }
}

void tst_PageCheck::ownOutputChecksClean_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("new page") << NewPageTemplate();
    QTest::newRow("frames top and bottom") << FrameRowsTemplate();
    QTest::newRow("frames left and right") << FrameColsTemplate();
    // Each tag command's markup as the command writes it, with text selected and without.
    QString wrapped, empty;
    for (const TagEntry& tag : TagTable()) {
        if (tag.item == QLatin1String("TAGli"))
            continue;
        wrapped += TagInsertion(tag, QStringLiteral("テキスト")) + QStringLiteral("\r\n");
        empty += TagInsertion(tag, QString()) + QStringLiteral("\r\n");
    }
    const QString li = TagInsertion(*FindTag(u"TAGli"), QString());
    QTest::newRow("tag commands around text") << inNewPage(wrapped);
    QTest::newRow("tag commands with nothing selected") << inNewPage(empty);
    QTest::newRow("list items") << inNewPage("<UL>\r\n" + li + "一つ目\r\n" + li +
                                             "二つ目\r\n</UL>\r\n");
    const QString table = TableMarkupText(QStringLiteral("1"), 3, 4, [](int r, int c) {
        return (r + c) % 3 == 0 ? QString() : QStringLiteral("セル%1").arg(r * 4 + c);
    });
    QTest::newRow("Table Maker table, as written") << table;
    QTest::newRow("Table Maker table without border")
        << TableMarkupText(QStringLiteral("0"), 1, 1, [](int, int) { return QString(); });
    QTest::newRow("Table Maker table in the new page") << inNewPage(table);
    QTest::newRow("CSV table") << csvTable(
        QStringLiteral("品名,値段\r\nりんご,120\r\nみかん,\r\n"));
}

void tst_PageCheck::ownOutputChecksClean()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const PageCheckResult result = CheckPage(text, dir.path(), platform::PageEncoding::Cp932);
    QVERIFY2(result.status == CheckStatus::Checked, qPrintable(describe(result)));
    QVERIFY2(result.problems.isEmpty(), qPrintable(describe(result)));
}

void tst_PageCheck::doctypeNamesTheMode()
{
    // What HTML 4.01 Transitional allows is obsolete in HTML5.
    const QString body = QStringLiteral("<center><FONT size=\"+1\">中央</FONT></center>\r\n");
    const QString legacy = inNewPage(body);
    QVERIFY2(CheckPage(legacy, QString(), platform::PageEncoding::Cp932).problems.isEmpty(),
             qPrintable(describe(CheckPage(legacy, QString(), platform::PageEncoding::Cp932))));
    const QString html5 =
        QStringLiteral("<!DOCTYPE html>\r\n") +
        QString(legacy).replace(QStringLiteral(" bgcolor=\"#FFFFFF\" "
                                               "background=\"\" text=\"#000000\""),
                                QString());
    const PageCheckResult result = CheckPage(html5, QString(), platform::PageEncoding::Cp932);
    QList<Expected> expected{{7, 1, ProblemKind::Warning, REMOVED_HTML5},
                             {7, 9, ProblemKind::Warning, REMOVED_HTML5}};
    compareProblems(html5, result, expected);
    // A frame set without a doctype is read as HTML 4.01 Frameset, as the templates are; with
    // the doctype of HTML5, its frames are obsolete.
    const QString frames = QStringLiteral("<!DOCTYPE html>\r\n") + FrameRowsTemplate();
    int removed = 0;
    for (const PageProblem& p :
         CheckPage(frames, QString(), platform::PageEncoding::Cp932).problems)
        removed += p.code == REMOVED_HTML5;
    QCOMPARE(removed, 4); // <frameset>, two <frame>, <noframes>
}

void tst_PageCheck::links_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("code"); // 0: nothing reported
    QTest::addColumn<QString>("named");
    QTest::newRow("existing file") << "<A href=\"Photo.JPG\">写真</A>" << 0 << "";
    QTest::newRow("case differs") << "<IMG SRC=\"photo.jpg\" alt=\"\">" << int(CaseMismatch)
                                  << "Photo.JPG";
    QTest::newRow("folder's case differs")
        << "<A href=\"Sub/page.htm\">次</A>" << int(CaseMismatch) << "sub/page.htm";
    QTest::newRow("missing picture")
        << "<IMG SRC=\"images/logo.gif\" alt=\"\">" << int(MissingFile) << "画像のファイル";
    QTest::newRow("missing background")
        << "<TABLE background=\"bg.gif\"><TR><TD>x</TD></TR></TABLE>" << int(MissingFile)
        << "背景の画像";
    QTest::newRow("in a folder, with a fragment and a query")
        << "<A href=\"sub/page.htm?a=1#part\">次</A>" << 0 << "";
    QTest::newRow("percent-escaped Japanese name")
        << "<A href=\"%E5%86%99%E7%9C%9F.htm\">x</A>" << 0 << "";
    QTest::newRow("Japanese name as written") << "<A href=\"写真.htm\">x</A>" << 0 << "";
    QTest::newRow("up and down again") << "<A href=\"sub/../Photo.JPG\">x</A>" << 0 << "";
    QTest::newRow("character reference in the value")
        << "<A href=\"sub/page.htm?a=1&amp;b=2\">x</A>" << 0 << "";
    QTest::newRow("missing anchor")
        << "<A href=\"#nowhere\">x</A>" << int(MissingAnchor) << "nowhere";
    QTest::newRow("anchor by name") << "<A name=\"here\"></A><A href=\"#here\">x</A>" << 0 << "";
    QTest::newRow("anchor by id") << "<H1 id=\"midashi\">x</H1><A href=\"#midashi\">x</A>" << 0
                                  << "";
    QTest::newRow("anchor names are case-sensitive")
        << "<A name=\"Here\"></A><A href=\"#here\">x</A>" << int(MissingAnchor) << "here";
    QTest::newRow("top of the page") << "<A href=\"#top\">x</A>" << 0 << "";
    QTest::newRow("outside links are never followed")
        << "<A href=\"http://example.invalid/none.htm\">a</A><A href=\"mailto:a@b.invalid\">b</A>"
           "<A href=\"javascript:void(0)\">c</A><IMG src=\"//example.invalid/x.gif\" alt=\"\">"
        << 0 << "";
    QTest::newRow("the program's placeholders")
        << "<A href=\"リンク先\">x</A><IMG SRC=\"ファイル名\">" << 0 << "";
    QTest::newRow("inside a comment") << "<!-- <IMG src=\"none.gif\"> -->" << 0 << "";
}

void tst_PageCheck::links()
{
    QFETCH(QString, markup);
    QFETCH(int, code);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    for (const char* name : {"Photo.JPG", "sub/page.htm", "写真.htm"})
        QVERIFY(writeFileBytes(dir.filePath(QString::fromUtf8(name)), "x"));
    const QString text = inNewPage(markup + "\r\n");
    const PageCheckResult result = CheckPage(text, dir.path(), platform::PageEncoding::Cp932);
    QList<PageProblem> found;
    for (const PageProblem& p : result.problems) {
        if (p.code > 1000)
            found.append(p);
    }
    if (code == 0) {
        QVERIFY2(found.isEmpty(), qPrintable(describe(result)));
        return;
    }
    QVERIFY2(found.size() == 1, qPrintable(describe(result)));
    QCOMPARE(found[0].code, code);
    QCOMPARE(found[0].kind, ProblemKind::Error);
    QVERIFY2(found[0].message.contains(named), qPrintable(found[0].message));
    // At the value, after its quote, on the line of the markup.
    QCOMPARE(found[0].line, 6);
    const qsizetype value =
        markup.indexOf(u'"', markup.indexOf(code == int(MissingAnchor) ? QStringLiteral("href")
                                                                       : QStringLiteral("=")));
    QCOMPARE(found[0].column, int(value) + 2);
}

void tst_PageCheck::unsavedPageLooksForNoFile()
{
    const QString text = inNewPage("<IMG SRC=\"none.gif\" alt=\"\"><A href=\"#none\">x</A>\r\n");
    const PageCheckResult result = CheckPage(text, QString(), platform::PageEncoding::Cp932);
    QCOMPARE(result.problems.size(), 1);
    QCOMPARE(result.problems[0].code, int(MissingAnchor));
}

void tst_PageCheck::unreadablePages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CheckStatus>("status");
    QString binary = QStringLiteral("GIF89a");
    binary += QChar(0);
    binary += QStringLiteral("<P>");
    QTest::newRow("binary") << binary << CheckStatus::NotText;
    QTest::newRow("huge") << QString(MaxCheckedCharacters + 1, u'a') << CheckStatus::TooLarge;
    QTest::newRow("largest checked") << QString(MaxCheckedCharacters, u'a') << CheckStatus::Checked;
}

void tst_PageCheck::unreadablePages()
{
    QFETCH(QString, text);
    QFETCH(CheckStatus, status);
    const QString before = text;
    const PageCheckResult result = CheckPage(text, QString(), platform::PageEncoding::Cp932);
    QCOMPARE(result.status, status);
    QCOMPARE(text, before);
}

void tst_PageCheck::randomBytesNeverCrash()
{
    // Bytes of every kind, decoded as the editor decodes a file, with markup among them.
    QRandomGenerator random(37);
    QTemporaryDir dir;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int length = random.bounded(1, 400);
        for (int i = 0; i < length; ++i) {
            static const char* pieces[] = {"<",          ">",
                                           "\"",         "'",
                                           "=",          "</",
                                           "<!--",       "-->",
                                           "&",          "#",
                                           "\r",         "\n",
                                           "\t",         "<a href=",
                                           "<img src=",  "id=",
                                           "\x82",       "\xa0",
                                           "\xff",       "\x81\x40",
                                           "<frameset>", "<!DOCTYPE html>",
                                           "<td",        " name=",
                                           "../"};
            if (random.bounded(3) == 0)
                bytes += char(random.bounded(1, 256));
            else
                bytes += pieces[random.bounded(int(std::size(pieces)))];
        }
        const documents::Page page = documents::DecodePage(bytes);
        const PageCheckResult result = CheckPage(page.text, dir.path(), page.format.encoding);
        for (const PageProblem& p : result.problems) {
            QVERIFY(p.position >= 0 && p.position <= page.text.size());
            QVERIFY(p.line >= 1 && p.column >= 1);
            QVERIFY(!p.message.isEmpty());
        }
    }
}

void tst_PageCheck::everyCodeHasJapanese()
{
    // Words a Japanese reader meets as they are: names of standards and of markup.
    static const QRegularExpression allowed(
        "%[1-9]|<[^>]*>|\"[^\"]*\"|「[^」]*」|\\b(HTML5?|XHTML|XML|URI|UTF-(8|16)|ID|W3C|U\\+)");
    for (int code = REPORT_MESSAGE_FIRST + 1; code < REPORT_MESSAGE_LAST; ++code) {
        QVERIFY2(HasTidyMessageText(code), tidyErrorCodeAsKey(uint(code)));
        QString text = TidyMessageText(code, {"%1", "%2", "%3"});
        QVERIFY2(text.contains(QRegularExpression("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]")),
                 qPrintable(text));
        text.remove(allowed);
        QVERIFY2(!text.contains(QRegularExpression("[A-Za-z]")),
                 qPrintable(QStringLiteral("%1: %2").arg(tidyErrorCodeAsKey(uint(code)), text)));
    }
    // libtidy's own words among the arguments are put into Japanese too.
    QCOMPARE(TidyMessageText(DISCARDING_UNEXPECTED, {"plain text"}),
             QStringLiteral("ここにあってはならない 文字 があります。"));
    // A code of a later libtidy: a general text that names it.
    const QString unknown = TidyMessageText(REPORT_MESSAGE_LAST + 500, {});
    QVERIFY(unknown.contains(QStringLiteral("マークアップに問題があります")));
    QVERIFY(unknown.contains(QString::number(REPORT_MESSAGE_LAST + 500)));
}

QTEST_GUILESS_MAIN(tst_PageCheck)
#include "tst_pagecheck.moc"
