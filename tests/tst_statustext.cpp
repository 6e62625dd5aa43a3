// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's date and time texts: pure rules over a locale, tested without a window.
#include "core/app/StatusText.h"

#include <QDate>
#include <QLocale>
#include <QTest>
#include <QTime>

class TestStatusText : public QObject
{
    Q_OBJECT
private slots:
    void timeText_data();
    void timeText();
    void noLocaleShowsSeconds();
    void dateText_data();
    void dateText();
};

void TestStatusText::timeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // C is the one locale whose short format carries seconds ("HH:mm:ss").
    QTest::newRow("C, seconds dropped") << "C" << QTime(10, 8, 59) << "10:08";
    QTest::newRow("C, morning") << "C" << QTime(9, 5, 7) << "09:05";
    QTest::newRow("Japanese") << "ja_JP" << QTime(10, 8, 59) << "10:08";
    QTest::newRow("US English, afternoon") << "en_US" << QTime(22, 8, 59) << "10:08 PM";
    QTest::newRow("Finnish, dot separator") << "fi_FI" << QTime(10, 8, 59) << "10.08";
    QTest::newRow("Canadian French, quoted h") << "fr_CA" << QTime(10, 8, 59) << "10 h 08";
    QTest::newRow("Bulgarian, quoted suffix") << "bg_BG" << QTime(10, 8, 59) << "10:08 ч.";
    QTest::newRow("Low German, quoted prefix") << "nds_DE" << QTime(10, 8, 59) << "Kl. 10.08";
}

void TestStatusText::timeText()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(StatusTimeText(QLocale(locale), time), expected);
}

void TestStatusText::noLocaleShowsSeconds()
{
    // Whatever the locale, the seconds never change the text, and a format without seconds
    // is kept whole, quoted text included.
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        QCOMPARE(StatusTimeText(locale, QTime(10, 8, 59)), StatusTimeText(locale, QTime(10, 8, 0)));
        const QString format = locale.timeFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1Char('s')))
            QCOMPARE(ShortTimeFormat(locale), format);
    }
}

void TestStatusText::dateText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << "C" << QDate(2000, 12, 26) << "26 Dec 2000";
    QTest::newRow("C, one-digit day") << "C" << QDate(2027, 1, 5) << "5 Jan 2027";
    QTest::newRow("Japanese") << "ja_JP" << QDate(2000, 12, 26) << "2000/12/26";
    QTest::newRow("US English") << "en_US" << QDate(2000, 12, 26) << "12/26/00";
    QTest::newRow("German") << "de_DE" << QDate(2000, 12, 26) << "26.12.00";
}

void TestStatusText::dateText()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(StatusDateText(QLocale(locale), date), expected);
}

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
