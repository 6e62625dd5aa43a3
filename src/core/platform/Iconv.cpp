// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Iconv.h"

#include <QChar>

#include <charconv>

namespace platform
{

int Converter::convert(const char* in, size_t inSize, char* out, size_t outSize)
{
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outSize;
    if (iconv(m_cd, &inPtr, &inSize, &outPtr, &outLeft) == size_t(-1) || inSize != 0)
        return -1;
    // A stateless code page needs no flush, but ask anyway so nothing is held back.
    if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return -1;
    return int(outPtr - out);
}

char16_t DecodeOneChar(Converter& toUtf32, const char* bytes, size_t size)
{
    constexpr char16_t NoChar = 0xFFFF;
    unsigned char out[16];
    if (toUtf32.convert(bytes, size, reinterpret_cast<char*>(out), sizeof out) != 4)
        return NoChar;
    const char32_t c =
        char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
    if (c >= 0x10000 || QChar::isSurrogate(c))
        return NoChar;
    return char16_t(c);
}

char* WriteReference(char* out, char32_t c)
{
    *out++ = '&';
    *out++ = '#';
    out = std::to_chars(out, out + 7, uint(c)).ptr;
    *out++ = ';';
    return out;
}

} // namespace platform
