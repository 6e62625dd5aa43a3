// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace platform
{

// The code set of the user's locale, as nl_langinfo(CODESET) gives it once setlocale has read
// LC_ALL, LC_CTYPE and LANG; "UTF-8" when the locale named there is not installed, where the C
// locale's ASCII would turn every Japanese message into question marks.
QByteArray LocaleCodeSet();

// Text for a terminal in that code set (ja_JP.eucJP: EUC-JP), through iconv. A byte kept from a
// name that was not UTF-8 is written as that byte, which is what the name holds; a character
// the code set cannot hold as "?". Under ASCII (the C locale) the text is written as UTF-8: it
// is then only the user's own words, a file name or an option, and those bytes show them best.
QByteArray ToCodeSet(const QString& text, QByteArrayView codeSet);

// Writes text to stdout or stderr in the locale's code set.
void PrintToTerminal(std::FILE* stream, const QString& text);

} // namespace platform
