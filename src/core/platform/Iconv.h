// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <iconv.h>

namespace platform
{

// One glibc iconv conversion descriptor, used for one short conversion at a time: the code
// page tables are built from it once.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isValid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input in one go; -1 when any of it does not convert.
    int convert(const char* in, size_t inSize, char* out, size_t outSize);

private:
    iconv_t m_cd;
};

// The one character a byte sequence decodes to with a converter to UTF-32LE, or 0xFFFF when
// it gives none, several, or one outside the 16-bit range.
char16_t DecodeOneChar(Converter& toUtf32, const char* bytes, size_t size);

// Writes "&#N;" with the code point in decimal, at most MaxReference bytes; gives the end.
inline constexpr qsizetype MaxReference = 10; // "&#1114111;"
char* WriteReference(char* out, char32_t c);

} // namespace platform
