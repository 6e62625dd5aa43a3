// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

enum class PageEncoding { Cp932, Utf8, Utf8WithBom };

inline constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// How a page's bytes are taken: UTF-8 when they begin with its byte-order mark, or when they
// are valid UTF-8 and hold a multi-byte sequence or declare UTF-8 in a <meta> tag within
// their first 1,024 bytes; code page 932 otherwise.
PageEncoding DetectPageEncoding(QByteArrayView bytes);

} // namespace platform
