// SPDX-License-Identifier: GPL-3.0-or-later
// Line ends and file-dialog filters: pure text rules, tested without a window.
#include "core/platform/FileFilter.h"
#include "core/platform/LineEnds.h"

#include <QTest>

namespace
{
const QString Soft(QChar(0x2028));
const QString Block(QChar(0x2029));
} // namespace

class TestLineEnds : public QObject
{
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
    void blockTextRoundTrip_data();
    void blockTextRoundTrip();
    void unchangedTextIsShared();
    void nameFilter_data();
    void nameFilter();
};

void TestLineEnds::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toCrLf");
    QTest::addColumn<QString>("crLfToLf");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("block");

    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("no line end") << "abc"
                                 << "abc"
                                 << "abc"
                                 << "abc"
                                 << "abc";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\r\nb"
                           << "a\nb"
                           << "a\r\nb"
                           << "a\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\r\nb"
                             << "a\rb"
                             << "a\r\nb"
                             << "a\nb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\r\nb"
                             << "a\nb"
                             << "a\nb"
                             << "a" + Soft + "b";
    QTest::newRow("LF CR is two line ends") << "a\n\rb"
                                            << "a\r\n\r\nb"
                                            << "a\n\rb"
                                            << "a\n\r\nb"
                                            << "a" + Soft + "\nb";
    QTest::newRow("CR CR LF") << "\r\r\n"
                              << "\r\n\r\n"
                              << "\r\n"
                              << "\r\n\r\n"
                              << "\n\n";
    QTest::newRow("CR at the end") << "a\r"
                                   << "a\r\n"
                                   << "a\r"
                                   << "a\r\n"
                                   << "a\n";
    QTest::newRow("LF at the start") << "\na"
                                     << "\r\na"
                                     << "\na"
                                     << "\na" << Soft + "a";
    QTest::newRow("Japanese between") << "日本\r\n語\n"
                                      << "日本\r\n語\r\n"
                                      << "日本\n語\n"
                                      << "日本\r\n語\n"
                                      << "日本\n語" + Soft;
}

void TestLineEnds::lineEnds()
{
    QFETCH(QString, text);
    QTEST(platform::toCrLf(text), "toCrLf");
    QTEST(platform::crLfToLf(text), "crLfToLf");
    QTEST(platform::documentLineEnds(text), "document");
    QTEST(platform::toBlockText(text), "block");
}

void TestLineEnds::blockTextRoundTrip_data()
{
    QTest::addColumn<QString>("text"); // as the program holds it
    QTest::addColumn<QString>("raw");  // as QTextDocument::toRawText gives it

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("CR LF") << "a\r\nb\r\n"
                           << "a" + Block + "b" + Block;
    QTest::newRow("lone LF kept") << "a\nb"
                                  << "a" + Soft + "b";
    QTest::newRow("both") << "\n\r\n\n" << Soft + Block + Soft;
    QTest::newRow("no-break space kept") << "a\u00a0b"
                                         << "a\u00a0b";
}

void TestLineEnds::blockTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, raw);
    QCOMPARE(platform::fromBlockText(raw), text);
    // Inserted, "\n" becomes the block break the raw text shows as U+2029.
    QString inserted = platform::toBlockText(text);
    inserted.replace(QLatin1Char('\n'), Block);
    QCOMPARE(inserted, raw);
}

void TestLineEnds::unchangedTextIsShared()
{
    const QString page = QStringLiteral("<HTML>\r\n</HTML>\r\n").repeated(1000);
    QVERIFY(platform::documentLineEnds(page).isSharedWith(page));
    QVERIFY(platform::toCrLf(page).isSharedWith(page));
}

void TestLineEnds::nameFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");

    QTest::newRow("documents") << "HTMLﾌｧｲﾙ (.htm)|*.htm*|すべてのﾌｧｲﾙ (*.*)|*.*"
                               << "HTMLﾌｧｲﾙ (.htm) (*.htm*);;すべてのﾌｧｲﾙ (*.*) (*)";
    QTest::newRow("grid files") << "ﾃｰﾌﾞﾙﾌｧｲﾙ (.csv)|*.csv|すべてのﾌｧｲﾙ (*.*)|*.*"
                                << "ﾃｰﾌﾞﾙﾌｧｲﾙ (.csv) (*.csv);;すべてのﾌｧｲﾙ (*.*) (*)";
    QTest::newRow("several patterns") << "Pages|*.htm; *.html;*.shtml"
                                      << "Pages (*.htm *.html *.shtml)";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("description without pattern") << "Pages"
                                                 << "";
}

void TestLineEnds::nameFilter()
{
    QFETCH(QString, filter);
    QTEST(platform::QtNameFilter(filter), "qt");
}

QTEST_APPLESS_MAIN(TestLineEnds)
#include "tst_lineends.moc"
