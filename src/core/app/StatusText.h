// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDate;
class QLocale;
class QTime;

// The locale's short time format with the seconds left out: hours and minutes only (the C
// locale's short format carries seconds). Quoted literal text is kept as it is.
QString ShortTimeFormat(const QLocale& locale);

// What the status bar's date and time panels show.
QString StatusDateText(const QLocale& locale, const QDate& date);
QString StatusTimeText(const QLocale& locale, const QTime& time);
