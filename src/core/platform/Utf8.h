// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace platform
{

// UTF-8 that keeps every byte: a byte that starts no valid sequence comes back as the lone
// surrogate U+DC00 + byte, as the code page does, and encoding gives it back.
QString DecodeUtf8(QByteArrayView bytes);

// A kept byte is written back as it was, unless an edit has put it before bytes that would
// make a character with it: then it is written as "&#65533;". Any other lone surrogate, which
// UTF-8 cannot hold, is written as "&#N;".
QByteArray EncodeUtf8(QStringView text);

enum class PageEncoding { Cp932, Utf8, Utf8WithBom, EucJp };

inline constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// The rule for a file that declares nothing (a table file, or a page without a declaration):
// UTF-8 when it begins with its byte-order mark, or when it is valid UTF-8 and holds a
// multi-byte sequence; code page 932 otherwise.
PageEncoding DetectTextEncoding(QByteArrayView bytes);

// Where a text names a charset: the value of each `<meta charset=NAME>` and of the charset= of
// each `<meta http-equiv="Content-Type" content="...; charset=NAME">`, any case, quoted or not.
struct CharsetDeclaration {
    qsizetype at;
    qsizetype length;
};
QList<CharsetDeclaration> FindCharsetDeclarations(QByteArrayView text);

// How a page's bytes are taken: UTF-8 with the byte-order mark; EUC-JP when they are valid
// EUC-JP and declare EUC-JP in a <meta> tag within their first 1,024 bytes, or declare no
// charset there and libuchardet reads them as EUC-JP; otherwise by DetectTextEncoding, and
// UTF-8 also when valid UTF-8 declares UTF-8 there.
PageEncoding DetectPageEncoding(QByteArrayView bytes);

} // namespace platform
