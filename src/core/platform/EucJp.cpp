// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/EucJp.h"

#include "core/platform/Iconv.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <initializer_list>

namespace platform
{

namespace
{

constexpr char16_t NoChar = 0xFFFF;
constexpr quint32 NoCode = 0xFFFFFFFF;
constexpr char16_t KeptByteBase = 0xDC00;
constexpr uchar Ss2 = 0x8E;
constexpr uchar Ss3 = 0x8F;

struct Tables {
    std::array<char16_t, 256> single;
    std::array<char16_t, 65536> pair;   // lead << 8 | trail, lead 8E or A1 to FE
    std::array<char16_t, 65536> triple; // the two bytes after SS3
    // The bytes of a character's code, packed as length << 24 | bytes; NoCode for none.
    std::array<quint32, 65536> code;

    Tables()
    {
        single.fill(NoChar);
        pair.fill(NoChar);
        triple.fill(NoChar);
        code.fill(NoCode);
        for (int b = 0; b < 0x80; ++b)
            single[b] = char16_t(b);
        Converter toUtf32("UTF-32LE", "EUC-JP");
        Converter fromUtf32("EUC-JP", "UTF-32LE");
        if (!toUtf32.isValid() || !fromUtf32.isValid()) {
            qWarning("iconv has no EUC-JP: only ASCII will decode");
            for (int b = 0; b < 0x80; ++b)
                code[b] = 1u << 24 | uint(b);
            return;
        }
        for (int b = 0; b < 0x80; ++b) {
            const char byte = char(b);
            if (DecodeOneChar(toUtf32, &byte, 1) != b)
                single[b] = NoChar;
        }
        for (int t = 0xA1; t <= 0xDF; ++t)
            pair[Ss2 << 8 | t] = decode(toUtf32, {char(Ss2), char(t)});
        for (int l = 0xA1; l <= 0xFE; ++l) {
            for (int t = 0xA1; t <= 0xFE; ++t) {
                pair[l << 8 | t] = decode(toUtf32, {char(l), char(t)});
                triple[l << 8 | t] = decode(toUtf32, {char(Ss3), char(l), char(t)});
            }
        }
        // Each character's code as iconv writes it, kept only where it reads back as that
        // character: iconv also writes a few characters no code decodes to.
        for (int b = 0; b < 0x80; ++b) {
            if (single[b] != NoChar)
                code[b] = 1u << 24 | uint(b);
        }
        for (int i = 0; i < 65536; ++i) {
            addCode(fromUtf32, pair[i]);
            addCode(fromUtf32, triple[i]);
        }
    }

    static char16_t decode(Converter& toUtf32, std::initializer_list<char> bytes)
    {
        return DecodeOneChar(toUtf32, bytes.begin(), bytes.size());
    }

    void addCode(Converter& fromUtf32, char16_t c)
    {
        if (c == NoChar || code[c] != NoCode)
            return;
        const unsigned char in[4] = {uchar(c), uchar(c >> 8), 0, 0};
        unsigned char out[8];
        const int n = fromUtf32.convert(reinterpret_cast<const char*>(in), 4,
                                        reinterpret_cast<char*>(out), sizeof out);
        if (n < 1 || n > 3 || lengthAt(out, out + n) != n || unitAt(out) != c)
            return;
        quint32 packed = quint32(n) << 24;
        for (int i = 0; i < n; ++i)
            packed |= quint32(out[i]) << (8 * (n - 1 - i));
        code[c] = packed;
    }

    // The length of the code that starts at `at`, or 0 when the byte there is kept.
    int lengthAt(const uchar* at, const uchar* end) const
    {
        const uchar b = *at;
        if (single[b] != NoChar)
            return 1;
        if (b == Ss3)
            return end - at >= 3 && triple[at[1] << 8 | at[2]] != NoChar ? 3 : 0;
        return end - at >= 2 && pair[b << 8 | at[1]] != NoChar ? 2 : 0;
    }

    // The character of the code at `at`, whose length lengthAt gave.
    char16_t unitAt(const uchar* at) const
    {
        const uchar b = *at;
        if (single[b] != NoChar)
            return single[b];
        return b == Ss3 ? triple[at[1] << 8 | at[2]] : pair[b << 8 | at[1]];
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

const uchar* bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const uchar*>(bytes.data());
}

void appendCode(QByteArray& out, quint32 packed)
{
    const int n = int(packed >> 24);
    for (int i = n - 1; i >= 0; --i)
        out += char(packed >> (8 * i));
}

void appendReference(QByteArray& out, char32_t c)
{
    char buffer[MaxReference];
    out.append(buffer, WriteReference(buffer, c) - buffer);
}

} // namespace

QString DecodeEucJp(QByteArrayView bytes)
{
    const Tables& t = tables();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const uchar* in = bytesOf(bytes);
    const uchar* const end = in + bytes.size();
    while (in != end) {
        if (const int n = t.lengthAt(in, end)) {
            *out++ = t.unitAt(in);
            in += n;
        } else {
            *out++ = char16_t(KeptByteBase + *in++); // the next byte is decoded afresh
        }
    }
    text.truncate(out - begin);
    return text;
}

bool IsEucJp(QByteArrayView bytes)
{
    const Tables& t = tables();
    const uchar* in = bytesOf(bytes);
    const uchar* const end = in + bytes.size();
    while (in != end) {
        const int n = t.lengthAt(in, end);
        if (n == 0)
            return false;
        in += n;
    }
    return true;
}

QByteArray EncodeEucJp(QStringView text)
{
    const Tables& t = tables();
    QByteArray out;
    out.reserve(text.size() * 2);
    QList<qsizetype> kept; // where kept bytes were written, in order
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendReference(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c >= KeptByteBase && c <= KeptByteBase + 0xFF &&
                   t.single[c - KeptByteBase] == NoChar) {
            // Only a byte that reading keeps goes back raw; any other would read back as a
            // character the text did not have.
            kept += out.size();
            out += char(c - KeptByteBase);
        } else if (t.code[c] != NoCode) {
            appendCode(out, t.code[c]);
        } else {
            appendReference(out, c);
        }
    }
    if (kept.isEmpty())
        return out;

    // From the last kept byte back: one that begins a code with the bytes now after it gives
    // way. Its reference begins with '&', which is never part of a code, so the kept bytes
    // before it see the bytes that will really follow them.
    QList<bool> givesWay(kept.size(), false);
    for (qsizetype k = kept.size() - 1; k >= 0; --k) {
        const qsizetype at = kept[k];
        uchar window[3] = {uchar(out[at]), 0, 0};
        qsizetype length = 1;
        for (qsizetype j = k + 1; length < 3 && at + length < out.size(); ++length) {
            const bool keptHere = j < kept.size() && kept[j] == at + length;
            if (keptHere && givesWay[j]) {
                window[length++] = '&';
                break;
            }
            window[length] = uchar(out[at + length]);
            if (keptHere)
                ++j;
        }
        givesWay[k] = t.lengthAt(window, window + length) > 0;
    }
    QByteArray checked;
    checked.reserve(out.size() + 8);
    qsizetype next = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (next < kept.size() && kept[next] == i) {
            if (givesWay[next++]) {
                appendReference(checked, 0xFFFD);
                continue;
            }
        }
        checked += out[i];
    }
    return checked;
}

} // namespace platform
