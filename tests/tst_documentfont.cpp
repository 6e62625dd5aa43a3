// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "core/documents/DocumentFonts.h"
#include "gui/documents/frmDocument.h"

#include <QFontDatabase>
#include <QFontMetrics>

// The document font: a Japanese face in which the columns of a page line up. The program runs
// this test under C.UTF-8 and again under ja_JP.UTF-8, where fontconfig gives the faces their
// Japanese names.
class TestDocumentFont : public QObject
{
    Q_OBJECT
private slots:
    void pickDocumentFamily_data();
    void pickDocumentFamily();
    void columnsLineUp();
};

void TestDocumentFont::pickDocumentFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    const QString ipa = QStringLiteral("IPAGothic");
    const QString noto = QStringLiteral("Noto Sans Mono CJK JP");
    const QString vl = QStringLiteral("VL Gothic");
    QTest::newRow("none") << QStringList{QStringLiteral("DejaVu Sans Mono")} << QString();
    QTest::newRow("IPA first") << QStringList{vl, noto, ipa} << ipa;
    QTest::newRow("IPA by its Japanese name")
        << QStringList{QStringLiteral("IPAゴシック"), noto} << ipa;
    QTest::newRow("Noto before VL") << QStringList{QStringLiteral("VL ゴシック"), noto} << noto;
    QTest::newRow("VL by either name") << QStringList{QStringLiteral("VL ゴシック")} << vl;
    QTest::newRow("VL alone") << QStringList{vl} << vl;
    // Proportional faces do not line up.
    QTest::newRow("proportional IPA")
        << QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")} << QString();
}

void TestDocumentFont::pickDocumentFamily()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QCOMPARE(documents::PickDocumentFamily(installed), expected);
}

void TestDocumentFont::columnsLineUp()
{
    // The set-up installs fonts-ipafont-gothic.
    QVERIFY(!documents::PickDocumentFamily(QFontDatabase::families()).isEmpty());
    const QFontMetrics metrics(frmDocument::documentFont());
    const int half = metrics.horizontalAdvance(QStringLiteral("a"));
    QVERIFY(half > 0);
    for (const QString& text : {QStringLiteral("<"), QStringLiteral("ｱ"), QStringLiteral("0")})
        QCOMPARE(metrics.horizontalAdvance(text), half);
    for (const QString& text : {QStringLiteral("漢"), QStringLiteral("あ"), QStringLiteral("０")})
        QCOMPARE(metrics.horizontalAdvance(text), 2 * half);
}

QUILLMERE_TEST_MAIN(TestDocumentFont)
#include "tst_documentfont.moc"
