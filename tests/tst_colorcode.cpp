// SPDX-License-Identifier: GPL-3.0-or-later
// The colour code: a pure text rule, tested without a window.
#include "core/tools/ColorCode.h"

#include <QTest>

class TestColorCode : public QObject
{
    Q_OBJECT
private slots:
    void colorCode_data();
    void colorCode();
};

void TestColorCode::colorCode_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("code");
    QTest::newRow("black") << 0 << 0 << 0 << "#000000";
    QTest::newRow("pure red") << 255 << 0 << 0 << "#FF0000";
    QTest::newRow("leading zero below 16") << 10 << 0 << 0 << "#0A0000";
    QTest::newRow("channels in order, upper case") << 16 << 128 << 255 << "#1080FF";
    QTest::newRow("white") << 255 << 255 << 255 << "#FFFFFF";
    QTest::newRow("green and blue alone") << 0 << 171 << 205 << "#00ABCD";
    QTest::newRow("out of range held to the ends") << -1 << 256 << 4096 << "#00FFFF";
}

void TestColorCode::colorCode()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, code);
    QCOMPARE(tools::ColorCode(red, green, blue), code);
}

QTEST_APPLESS_MAIN(TestColorCode)
#include "tst_colorcode.moc"
