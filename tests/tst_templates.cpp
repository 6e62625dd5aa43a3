// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/markup/Templates.h"
#include "gui/documents/TextArea.h"
#include "gui/view/DocumentTextEdit.h"

#include <QMdiSubWindow>

class TestTemplates : public QObject
{
    Q_OBJECT
private slots:
    void newPageIsExact();
    void frameSetsAreExact_data();
    void frameSetsAreExact();
    void shape_data();
    void shape();
    void frameSetsDifferOnlyInSplitLines();
    void commandsOpenUntitledWindows_data();
    void commandsOpenUntitledWindows();
};

void TestTemplates::newPageIsExact()
{
    const QString expected = QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>タイトル</TITLE>\r\n"
                                            "</HEAD>\r\n<BODY bgcolor=\"#FFFFFF\" background=\"\" "
                                            "text=\"#000000\">\r\n\r\n\r\n\r\n</BODY>\r\n</HTML>");
    QCOMPARE(markup::NewPageTemplate(), expected);
}

void TestTemplates::frameSetsAreExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rows") << markup::FrameRowsTemplate()
                          << QStringLiteral(
                                 "<HTML>\r\n<HEAD>\r\n<TITLE>\u3000</TITLE>\r\n</HEAD>\r\n"
                                 "<FRAMESET Rows=80%,20%>\r\n"
                                 "<FRAME src=\"リンク先\uFF11\" Name=\"main\">\r\n"
                                 "<FRAME src=\"リンク先\uFF12\" Name=\"sub\">\r\n"
                                 "</FRAMESET>\r\n<NOFRAMES>\r\n"
                                 "<A href=\"リンク先\uFF11\">フレーム未対応の場合、"
                                 "ここをクリックしてください</A>\r\n"
                                 "</NOFRAMES>\r\n</HTML>");
    QTest::newRow("cols") << markup::FrameColsTemplate()
                          << QStringLiteral(
                                 "<HTML>\r\n<HEAD>\r\n<TITLE>\u3000</TITLE>\r\n</HEAD>\r\n"
                                 "<FRAMESET Cols=20%,80%>\r\n"
                                 "<FRAME src=\"リンク先\uFF11\" Name=\"sub\">\r\n"
                                 "<FRAME src=\"リンク先\uFF12\" Name=\"main\">\r\n"
                                 "</FRAMESET>\r\n<NOFRAMES>\r\n"
                                 "<A href=\"リンク先\uFF12\">フレーム未対応の場合、"
                                 "ここをクリックしてください</A>\r\n"
                                 "</NOFRAMES>\r\n</HTML>");
}

void TestTemplates::frameSetsAreExact()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestTemplates::shape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("new page") << markup::NewPageTemplate() << 123 << 10
                              << QStringLiteral("<TITLE>タイトル</TITLE>");
    QTest::newRow("rows: ideographic space title")
        << markup::FrameRowsTemplate() << 224 << 12 << QStringLiteral("<TITLE>\u3000</TITLE>");
    QTest::newRow("cols: full-width digits")
        << markup::FrameColsTemplate() << 224 << 12
        << QStringLiteral("<FRAME src=\"リンク先\uFF11\" Name=\"sub\">");
    QTest::newRow("rows: no-frames link to main")
        << markup::FrameRowsTemplate() << 224 << 12
        << QStringLiteral(
               "<A href=\"リンク先\uFF11\">フレーム未対応の場合、ここをクリックしてください</A>");
    QTest::newRow("cols: no-frames link to main")
        << markup::FrameColsTemplate() << 224 << 12
        << QStringLiteral(
               "<A href=\"リンク先\uFF12\">フレーム未対応の場合、ここをクリックしてください</A>");
}

void TestTemplates::shape()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(int, lines);
    QFETCH(QString, mustContain);
    QCOMPARE(text.size(), characters);
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), lines);
    // No lone CR or LF: every line end is CR LF.
    QCOMPARE(text.count(QLatin1Char('\n')), lines - 1);
    QCOMPARE(text.count(QLatin1Char('\r')), lines - 1);
    QVERIFY(text.endsWith(QStringLiteral("</HTML>")));
    QVERIFY2(text.contains(mustContain), qPrintable(mustContain));
}

void TestTemplates::frameSetsDifferOnlyInSplitLines()
{
    const QStringList rows = markup::FrameRowsTemplate().split(QStringLiteral("\r\n"));
    const QStringList cols = markup::FrameColsTemplate().split(QStringLiteral("\r\n"));
    QList<int> differing;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] != cols[i])
            differing << i + 1;
    }
    QCOMPARE(differing, (QList<int>{5, 6, 7, 10}));
    QCOMPARE(rows[4], QStringLiteral("<FRAMESET Rows=80%,20%>"));
    QCOMPARE(cols[4], QStringLiteral("<FRAMESET Cols=20%,80%>"));
    QCOMPARE(rows[5], QStringLiteral("<FRAME src=\"リンク先１\" Name=\"main\">"));
    QCOMPARE(cols[6], QStringLiteral("<FRAME src=\"リンク先２\" Name=\"main\">"));
}

void TestTemplates::commandsOpenUntitledWindows_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("new page") << QByteArray("mnuFileNew") << markup::NewPageTemplate();
    QTest::newRow("frame rows") << QByteArray("frameR") << markup::FrameRowsTemplate();
    QTest::newRow("frame cols") << QByteArray("frameC") << markup::FrameColsTemplate();
}

void TestTemplates::commandsOpenUntitledWindows()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, text);
    MainFixture f;
    QCOMPARE(f.children().size(), 1); // the start-up page
    f.trigger(action.constData());
    f.trigger(action.constData());
    QCOMPARE(f.children().size(), 3);
    for (QMdiSubWindow* sub : f.children().mid(1)) {
        QCOMPARE(sub->windowTitle(), QStringLiteral("新規作成.htm"));
        auto* edit = sub->widget()->findChild<DocumentTextEdit*>(QStringLiteral("txtText"));
        TextArea area(edit);
        QCOMPARE(area.text(), text);
        QCOMPARE(area.selStart(), 0);
        QCOMPARE(area.selLength(), 0);
        QVERIFY(!edit->document()->isModified());
    }
    QCOMPARE(f.activeChild(), f.children().last());
}

QUILLMERE_TEST_MAIN(TestTemplates)
#include "tst_templates.moc"
