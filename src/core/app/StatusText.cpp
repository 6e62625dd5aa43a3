// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/StatusText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

QString ShortTimeFormat(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString result;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted literal, up to its closing quote ('' inside stands for one quote).
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\''))
                        end += 2;
                    else
                        break;
                } else {
                    ++end;
                }
            }
            end = qMin(end + 1, format.size());
            result += QStringView(format).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('s')) {
            // The seconds go with the separator before them.
            if (result.endsWith(QLatin1Char(':')) || result.endsWith(QLatin1Char('.')))
                result.chop(1);
            while (i < format.size() && format.at(i) == QLatin1Char('s'))
                ++i;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

QString StatusDateText(const QLocale& locale, const QDate& date)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString StatusTimeText(const QLocale& locale, const QTime& time)
{
    return locale.toString(time, ShortTimeFormat(locale));
}
