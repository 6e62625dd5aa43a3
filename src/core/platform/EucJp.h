// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform
{

// EUC-JP with the tables glibc iconv has for "EUC-JP": ASCII, JIS X 0208 as byte pairs, the
// half-width katakana after SS2 (8E) and JIS X 0212 after SS3 (8F). Every code decodes to a
// character that encodes to the same bytes again. A byte that starts none of these (a C1
// control byte too, which is no part of Japanese text) comes back as the lone surrogate
// U+DC00 + byte, as for code page 932, and encoding gives it back.
QString DecodeEucJp(QByteArrayView bytes);

// True when every byte belongs to one of the codes above: no byte would be kept.
bool IsEucJp(QByteArrayView bytes);

// A character EUC-JP cannot hold is written as "&#N;". A kept byte is written back as it was,
// unless an edit has put it before bytes that would make a code with it: then it is written
// as "&#65533;", so that reading again shows what the text showed.
QByteArray EncodeEucJp(QStringView text);

} // namespace platform
