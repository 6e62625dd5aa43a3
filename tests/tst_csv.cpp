// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV conversion through the main window: its dialog, the document it makes, the message
// for a single value, and the files that make no table.
#include "support/TestSupport.h"

#include "core/markup/TableMarkup.h"
#include "core/platform/Cp932.h"
#include "core/platform/FileFilter.h"
#include "gui/documents/TextArea.h"
#include "gui/documents/frmDocument.h"
#include "gui/tools/CsvCommand.h"
#include "gui/tools/frmTable.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace
{

const QString Note = QStringLiteral("以上のソースをコピー・ペーストしてご利用ください。");

const QString TwoByTwo =
    QStringList({"", "<TABLE border=\"1\" width=\"\"><TR>", "<TD align=\"center\">a</TD>",
                 "<TD align=\"center\">b</TD>", "</TR>", "<TR>", "<TD align=\"center\">c</TD>",
                 "<TD align=\"center\">d</TD>", "</TR>", "</TABLE>", "", Note})
        .join(QStringLiteral("\r\n"));

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    void menuAndShiftF3MakeTheDocument_data();
    void menuAndShiftF3MakeTheDocument();
    void dialogSharesTheMainWindowsState();
    void cancelOrEmptyNameReadsNothing();
    void singleValueShowsMessage();
    void filesWithoutTable_data();
    void filesWithoutTable();
    void otherFilesMakeTables_data();
    void otherFilesMakeTables();
    void encodings_data();
    void encodings();
    void leavesTableMakerAndTargetAlone();
};

void TestCsv::menuAndShiftF3MakeTheDocument_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("menu item") << false;
    QTest::newRow("Shift+F3") << true;
}

void TestCsv::menuAndShiftF3MakeTheDocument()
{
    QFETCH(bool, byKey);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QVERIFY(writeFileBytes(path, "a,b\r\nc,d\r\n"));
    MainFixture f;
    const int before = int(f.children().size());
    dialogs().chooseFile(path);
    if (byKey) {
        f.showActive();
        QTest::keyClick(f.main.get(), Qt::Key_F3, Qt::ShiftModifier);
    } else {
        f.trigger("excel");
    }
    QCOMPARE(f.children().size(), before + 1);
    QCOMPARE(f.activeChild()->windowTitle(), documents::UntitledName);
    QCOMPARE(TextArea(f.activeEdit()).text(), TwoByTwo);
    QVERIFY(f.activeEdit()->textCursor().atEnd());
}

void TestCsv::dialogSharesTheMainWindowsState()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QVERIFY(writeFileBytes(path, "a,b\r\nc,d"));
    MainFixture f;
    f.main->dlgCommonDialog().FileName = QStringLiteral("/docs/page.htm");
    f.module.CurrentPath = QStringLiteral("/docs/page.htm");
    dialogs().chooseFile(path);
    f.trigger("excel");
    dialogs().cancelFile();
    f.trigger("excel");
    const auto shown = dialogs().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].request.kind, platform::FileDialogKind::Open);
    QCOMPARE(shown[0].request.nameFilter, platform::QtNameFilter(tools::CsvFileFilter));
    QCOMPARE(shown[0].request.initialPath, QStringLiteral("/docs/page.htm"));
    QVERIFY(!shown[0].request.confirmOverwrite);
    QCOMPARE(shown[1].request.initialPath, path);
    QCOMPARE(f.module.CurrentPath, QStringLiteral("/docs/page.htm"));
}

void TestCsv::cancelOrEmptyNameReadsNothing()
{
    MainFixture f;
    const int before = int(f.children().size());
    dialogs().cancelFile();
    f.trigger("excel");
    dialogs().chooseFile(QString());
    f.trigger("excel");
    QCOMPARE(f.children().size(), before);
    QVERIFY(dialogs().messages().isEmpty());
}

void TestCsv::singleValueShowsMessage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.csv"));
    QVERIFY(writeFileBytes(path, "abc\r\n"));
    MainFixture f;
    const int before = int(f.children().size());
    dialogs().chooseFile(path);
    dialogs().expectMessage();
    f.trigger("excel");
    QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("データが入力されていません！")});
    QCOMPARE(f.children().size(), before);
}

void TestCsv::filesWithoutTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << "file" << QByteArray();
    QTest::newRow("ends inside a row") << "file" << QByteArray("a,b,c\r\nd,e\r\n");
    QTest::newRow("26 rows") << "file" << QByteArray("a,b,c\r\n").repeated(26);
    QTest::newRow("200 commas") << "file" << QByteArray("v,").repeated(200) + "v";
    QTest::newRow("blank line at the end of two columns")
        << "file" << QByteArray("a,b\r\nc,d\r\n\r\n");
    QTest::newRow("missing closing quote") << "file" << QByteArray("a,b\r\n\"c,d\r\n");
    QTest::newRow("folder") << "folder" << QByteArray();
    QTest::newRow("vanished file") << "missing" << QByteArray();
    QTest::newRow("pipe") << "pipe" << QByteArray();
    // Many megabytes of short lines: reading stops at the 26th row.
    QTest::newRow("large file past the row limit")
        << "file" << QByteArray("1,2,3\r\n").repeated(3000000);
}

void TestCsv::filesWithoutTable()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFileBytes(path, bytes));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.csv")));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    MainFixture f;
    const int before = int(f.children().size());
    dialogs().chooseFile(path);
    f.trigger("excel");
    QCOMPARE(f.children().size(), before);
    QVERIFY(dialogs().messages().isEmpty());
}

void TestCsv::otherFilesMakeTables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("someCells");

    QTest::newRow("quoted comma is no column")
        << QByteArray("\"Tokyo, Japan\",3\r\n\"Osaka, Japan\",2\r\n") << 2
        << QStringList{"Tokyo, Japan", "3", "Osaka, Japan", "2"};
    QTest::newRow("Shift_JIS text") << QByteArray("\x93\xfa\x96\x7b,\xb1\xb2\r\nx,y") << 2
                                    << QStringList{"日本", "ｱｲ", "x", "y"};
    QTest::newRow("blank first line")
        << QByteArray("\r\na\r\nb\r\n") << 3 << QStringList{"\u3000", "a", "b"};
    QTest::newRow("25 rows") << QByteArray("a,b,c\r\n").repeated(25) << 25
                             << QStringList{"a", "b", "c"};
}

void TestCsv::otherFilesMakeTables()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QStringList, someCells);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    QVERIFY(writeFileBytes(path, bytes));
    MainFixture f;
    dialogs().chooseFile(path);
    f.trigger("excel");
    const QString text = TextArea(f.activeEdit()).text();
    QVERIFY(text.startsWith(QStringLiteral("\r\n<TABLE border=\"1\" width=\"\"><TR>")));
    QCOMPARE(text.count(QStringLiteral("<TR>")), rows);
    for (const QString& cell : someCells)
        QVERIFY2(
            text.contains(QStringLiteral("<TD align=\"center\">") + cell + QStringLiteral("</TD>")),
            qPrintable(cell));
}

void TestCsv::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("cells"); // two rows of two

    const QString csv = QStringLiteral("東京,〜€\r\n\"ｶﾅ, 表\",😀\r\n");
    const QStringList cells{"東京", "〜€", "ｶﾅ, 表", "😀"};
    QTest::newRow("UTF-8 with the byte-order mark") << "\xef\xbb\xbf" + csv.toUtf8() << cells;
    QTest::newRow("UTF-8 without it") << csv.toUtf8() << cells;
    // The mark is no part of the first value: a quoted first value stays quoted.
    QTest::newRow("byte-order mark before a quoted value")
        << QByteArray("\xef\xbb\xbf\"a\",b\r\nc,d") << QStringList{"a", "b", "c", "d"};
    const QString cp932 = QStringLiteral("日本,ｱｲ\r\n①,～\r\n");
    QTest::newRow("code page 932")
        << iconvFromUtf8("CP932", cp932) << QStringList{"日本", "ｱｲ", "①", "～"};
    // ﾃｽ in the code page is C3 BD, valid UTF-8 for ý; the 日 after it is not UTF-8.
    QTest::newRow("code page 932 that begins as valid UTF-8")
        << iconvFromUtf8("CP932", QStringLiteral("ﾃｽ,a\r\nb,日"))
        << QStringList{"ﾃｽ", "a", "b", "日"};
    QTest::newRow("UTF-8 with a byte that is not UTF-8: code page 932")
        << QByteArray("\xc3\xbd,a\r\nb,\xff")
        << QStringList{"ﾃｽ", "a", "b", platform::DecodeCp932("\xff")};
}

void TestCsv::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, cells);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    QVERIFY(writeFileBytes(path, bytes));
    MainFixture f;
    dialogs().chooseFile(path);
    f.trigger("excel");
    QCOMPARE(TextArea(f.activeEdit()).text(),
             markup::TableMarkupText(QStringLiteral("1"), 2, 2,
                                     [&](int r, int c) { return cells.at(r * 2 + c); }));
}

void TestCsv::leavesTableMakerAndTargetAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QVERIFY(writeFileBytes(path, "a,b\r\nc,d\r\n"));
    MainFixture f;
    QWidget* target = f.activeEdit();
    f.trigger("table");
    frmTable* table = tools::OpenTableMaker(*f.main);
    table->inText(0)->setText(QStringLiteral("kept"));
    dialogs().chooseFile(path);
    f.trigger("excel");
    QCOMPARE(TextArea(f.activeEdit()).text(), TwoByTwo);
    QCOMPARE(table->inText(0)->text(), QStringLiteral("kept"));
    QCOMPARE(f.module.TargetText.data(), target);
    QCOMPARE(table->CommonDialog.FileName, QString());
}

QUILLMERE_TEST_MAIN(TestCsv)
#include "tst_csv.moc"
