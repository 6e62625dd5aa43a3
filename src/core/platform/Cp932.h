// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace platform
{

// Windows code page 932 with the table glibc iconv has for "CP932". A byte that does not
// decode comes back as the lone surrogate U+DC00 + byte, so that encoding gives it back.
QString DecodeCp932(QByteArrayView bytes);

// Decodes bytes that come in pieces exactly as DecodeCp932 decodes them joined: a byte at the
// end of a piece that may begin a pair waits for the next piece.
class Cp932Decoder
{
public:
    QString decode(QByteArrayView piece);
    // The byte still waiting at the end of the bytes, if any.
    QString finish();

private:
    int m_held = -1;
};

// Each character in the code glibc's CP932 writes for it, 〜 U+301C, − U+2212, ‖ U+2016, ¢ £ ¬
// and — U+2014 too, which read back as the character that looks the same (～ U+FF5E, ...).
// A character the code page cannot hold is written as "&#N;" (its code point in decimal):
// a page should never lose text silently on saving. A kept byte is written back as it was,
// and the character after it takes the one of its codes that does not pair with it, so that
// decoding again gives the same text. Where no code keeps them apart (an edit put them
// together), the kept byte is written as "&#65533;" and the character stays what it is.
QByteArray EncodeCp932(QStringView text, const QList<quint16>& choices = {});

// Where the bytes hold a character in another of its codes than the one EncodeCp932 writes
// (the NEC and IBM duplicates: 纊 ED 40 beside FA 5C, ∵ 87 9A beside 81 E6), that character's
// codes in the order they come. Given to EncodeCp932, the n-th occurrence of such a character
// takes its n-th code, so that an unchanged page saves as the same bytes.
QList<quint16> Cp932CodeChoices(QByteArrayView bytes);

// DecodeCp932 and Cp932CodeChoices in one pass over the bytes, as a page is read.
QString DecodeCp932(QByteArrayView bytes, QList<quint16>& choices);

} // namespace platform
