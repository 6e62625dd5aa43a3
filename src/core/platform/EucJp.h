// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace platform
{

// EUC-JP as browsers read it (the WHATWG Encoding Standard's "euc-jp"): ASCII, JIS X 0208 with
// NEC row 13 and the NEC-selected IBM extensions (rows 89 to 92) as byte pairs, the half-width
// katakana after SS2 (8E) and JIS X 0212 after SS3 (8F). Where a browser shows U+FFFD, each
// byte of that error comes back as the lone surrogate U+DC00 + byte, as for code page 932, and
// encoding gives it back.
QString DecodeEucJp(QByteArrayView bytes);

// True when every byte belongs to a character: no byte would be kept.
bool IsEucJp(QByteArrayView bytes);

// Where the bytes hold a character in another of its codes than the one EncodeEucJp writes
// (JIS X 0212's ～ 8F A2 B7, NEC row 13's ∪ AD DB), that character's codes in the order they
// come, packed as length << 24 | bytes. Given to EncodeEucJp, the n-th occurrence of such a
// character takes its n-th code, so that an unchanged page saves as the same bytes.
QList<quint32> EucJpCodeChoices(QByteArrayView bytes);

// Each character in the code a browser writes for it (JIS X 0208's first code), a JIS X 0212
// character in its three bytes, U+301C 〜, U+2212 −, U+2016 ‖, U+00A2 ¢, U+00A3 £, U+00AC ¬
// and U+2014 — in the code of the character that looks the same; what EUC-JP cannot hold
// (U+00A5 ¥ too, which a browser would read back as a backslash) as "&#N;". A kept byte is
// written back as it was, unless an edit has put it where a browser would read it together
// with what follows: then it is written as "&#65533;", so that reading again shows what the
// text showed.
QByteArray EncodeEucJp(QStringView text, const QList<quint32>& choices = {});

} // namespace platform
