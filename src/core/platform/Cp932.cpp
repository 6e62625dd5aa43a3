// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Cp932.h"

#include "core/platform/Iconv.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

constexpr char16_t NoChar = 0xFFFF; // never produced by CP932
constexpr quint16 NoCode = 0xFFFF;  // 0xFF is never a trail byte
constexpr char16_t KeptByteBase = 0xDC00;

struct DecodeTables {
    std::array<char16_t, 256> single;
    std::array<char16_t, 65536> pair; // (lead << 8) | trail; NoChar for any non-lead

    DecodeTables()
    {
        single.fill(NoChar);
        pair.fill(NoChar);
        Converter toUtf32("UTF-32LE", "CP932");
        if (!toUtf32.isValid()) {
            // Without the gconv modules keep ASCII readable; every other byte still survives.
            qWarning("iconv has no CP932: only ASCII will decode");
            for (int b = 0; b < 0x80; ++b)
                single[b] = char16_t(b);
            return;
        }
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            single[b] = DecodeOneChar(toUtf32, &byte, 1);
        }
        // Only a byte that does not decode alone can start a pair.
        for (int l = 0; l < 256; ++l) {
            if (single[l] != NoChar)
                continue;
            for (int t = 0; t < 256; ++t) {
                const char bytes[2] = {char(l), char(t)};
                pair[l << 8 | t] = DecodeOneChar(toUtf32, bytes, 2);
            }
        }
    }
};

const DecodeTables& decodeTables()
{
    static const DecodeTables tables;
    return tables;
}

struct EncodeTables {
    // A single byte below 0x100, a lead/trail pair as lead << 8 | trail, or NoCode.
    std::array<quint16, 65536> code;
    // The other codes of the characters that have several (NEC and IBM duplicates), sorted
    // by character.
    std::vector<std::pair<char16_t, quint16>> others;

    EncodeTables()
    {
        code.fill(NoCode);
        Converter fromUtf32("CP932", "UTF-32LE");
        if (!fromUtf32.isValid()) {
            qWarning("iconv has no CP932: only ASCII will encode");
            for (int c = 0; c < 0x80; ++c)
                code[c] = quint16(c);
            return;
        }
        // Ask iconv for every character instead of inverting the decode table: it picks one
        // code for each NEC/IBM duplicate. It also writes a few characters that read back as
        // another one looking the same (〜 U+301C as 81 60, which is ～ U+FF5E): those pairs
        // are what the user typed. Its single bytes for U+00A5 and U+203E are left to the
        // numeric references: a browser reads them back as a backslash and a tilde.
        const DecodeTables& decode = decodeTables();
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const unsigned char in[4] = {uchar(c), uchar(c >> 8), 0, 0};
            unsigned char out[8];
            const int n = fromUtf32.convert(reinterpret_cast<const char*>(in), 4,
                                            reinterpret_cast<char*>(out), sizeof out);
            if (n == 1 && decode.single[out[0]] == c)
                code[c] = out[0];
            else if (n == 2 && out[0] >= 0x80 && decode.pair[out[0] << 8 | out[1]] != NoChar)
                code[c] = quint16(out[0] << 8 | out[1]);
        }
        for (int p = 0; p < 0x10000; ++p) {
            const char16_t c = decode.pair[p];
            if (c != NoChar && code[c] != p)
                others.emplace_back(c, quint16(p));
        }
        std::sort(others.begin(), others.end());
    }

    // True when a kept byte written just before `next` would be read as a pair with it.
    static bool joins(uchar kept, quint16 next)
    {
        const DecodeTables& decode = decodeTables();
        const uchar first = next < 0x100 ? uchar(next) : uchar(next >> 8);
        return decode.single[kept] == NoChar && decode.pair[kept << 8 | first] != NoChar;
    }

    // The code of `c` to write after the kept byte: one that stays apart from it, or NoCode.
    quint16 codeAfterKept(char16_t c, uchar kept) const
    {
        if (!joins(kept, code[c]))
            return code[c];
        auto it = std::lower_bound(others.begin(), others.end(), std::pair(c, quint16(0)));
        for (; it != others.end() && it->first == c; ++it) {
            if (!joins(kept, it->second))
                return it->second;
        }
        return NoCode;
    }
};

const EncodeTables& encodeTables()
{
    static const EncodeTables tables;
    return tables;
}

} // namespace

namespace
{
// Decodes into `out`, one UTF-16 unit for every byte or pair. With `holdLast`, a last byte
// that could begin a pair is not decoded; the result then says so.
struct Decoded {
    char16_t* out;
    bool held;
};
// `pair` sees each pair that reads as a character, with its code.
template <typename Pair>
Decoded decodeInto(const uchar* in, const uchar* const end, char16_t* out, bool holdLast,
                   Pair&& pair)
{
    const DecodeTables& t = decodeTables();
    while (in != end) {
        const uchar b = *in++;
        char16_t c = t.single[b];
        if (c == NoChar) {
            if (in == end && holdLast)
                return {out, true};
            if (in != end && (c = t.pair[b << 8 | *in]) != NoChar)
                pair(c, quint16(b << 8 | *in++));
            else
                c = KeptByteBase + b; // the next byte is decoded afresh
        }
        *out++ = c;
    }
    return {out, false};
}

Decoded decodeInto(const uchar* in, const uchar* const end, char16_t* out, bool holdLast)
{
    return decodeInto(in, end, out, holdLast, [](char16_t, quint16) {});
}

// Marks in `other` each character that `pairs` shows in another code than the encoder's;
// false when there is none.
template <typename Pairs> bool markOtherCodes(Pairs&& pairs, std::vector<bool>& other)
{
    const EncodeTables& t = encodeTables();
    bool any = false;
    pairs([&](char16_t c, quint16 code) {
        if (t.code[c] != code)
            other[c] = any = true;
    });
    return any;
}

// The codes of the marked characters, in the order the bytes hold them.
QList<quint16> codesOfMarked(QByteArrayView bytes, const std::vector<bool>& other)
{
    const DecodeTables& d = decodeTables();
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = in + bytes.size();
    QList<quint16> choices;
    while (in != end) {
        const uchar b = *in++;
        if (d.single[b] != NoChar || in == end || d.pair[b << 8 | *in] == NoChar)
            continue;
        const quint16 code = quint16(b << 8 | *in++);
        if (other[d.pair[code]])
            choices += code;
    }
    return choices;
}
} // namespace

QString DecodeCp932(QByteArrayView bytes)
{
    // Every byte or pair gives exactly one UTF-16 unit, so the text is never longer.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    const Decoded d = decodeInto(in, in + bytes.size(), begin, false);
    text.truncate(d.out - begin);
    return text;
}

QString Cp932Decoder::decode(QByteArrayView piece)
{
    if (piece.isEmpty())
        return {};
    QByteArray joined;
    if (m_held >= 0) {
        joined.reserve(piece.size() + 1);
        joined.append(char(m_held));
        joined.append(piece);
        piece = joined;
        m_held = -1;
    }
    QString text(piece.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    const uchar* in = reinterpret_cast<const uchar*>(piece.data());
    const Decoded d = decodeInto(in, in + piece.size(), begin, true);
    if (d.held)
        m_held = in[piece.size() - 1];
    text.truncate(d.out - begin);
    return text;
}

QString Cp932Decoder::finish()
{
    if (m_held < 0)
        return {};
    const char byte = char(m_held);
    m_held = -1;
    return DecodeCp932(QByteArrayView(&byte, 1));
}

QList<quint16> Cp932CodeChoices(QByteArrayView bytes)
{
    QList<quint16> choices;
    DecodeCp932(bytes, choices);
    return choices;
}

QString DecodeCp932(QByteArrayView bytes, QList<quint16>& choices)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    const uchar* const in = reinterpret_cast<const uchar*>(bytes.data());
    std::vector<bool> other(65536, false);
    char16_t* end = begin;
    const bool any = markOtherCodes(
        [&](auto&& pair) { end = decodeInto(in, in + bytes.size(), begin, false, pair).out; },
        other);
    text.truncate(end - begin);
    choices = any ? codesOfMarked(bytes, other) : QList<quint16>();
    return text;
}

QByteArray EncodeCp932(QStringView text, const QList<quint16>& choices)
{
    const EncodeTables& t = encodeTables();
    // For each character of the choices, its codes in the order of its occurrences.
    QHash<char16_t, QList<quint16>> chosen;
    for (const quint16 code : choices) {
        const char16_t c = decodeTables().pair[code];
        if (c != NoChar)
            chosen[c] += code;
    }
    QHash<char16_t, qsizetype> occurrences;
    auto codeOf = [&](char16_t c) {
        const auto it = chosen.isEmpty() ? chosen.constEnd() : chosen.constFind(c);
        if (it == chosen.constEnd())
            return t.code[c];
        const qsizetype n = occurrences[c]++;
        return n < it->size() ? it->at(n) : t.code[c];
    };
    // Two bytes a character at most, but for references: grow only when they need it.
    constexpr qsizetype Slack = 2 * MaxReference;
    QByteArray bytes(text.size() * 2 + Slack, Qt::Uninitialized);
    char* out = bytes.data();
    char* room = bytes.data() + bytes.size() - Slack;
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();
    // The kept byte written last, while nothing has followed it yet.
    int lastKept = -1;
    // A kept byte that would pair with what follows it gives way to what the user sees: it
    // becomes U+FFFD as a reference, the character a browser shows for such a byte.
    auto keptGivesWay = [&] {
        --out;
        out = WriteReference(out, 0xFFFD);
    };
    while (in != end) {
        if (out > room) {
            const qsizetype used = out - bytes.data();
            bytes.resize(bytes.size() * 2);
            out = bytes.data() + used;
            room = bytes.data() + bytes.size() - Slack;
        }
        const char16_t c = *in++;
        const int kept = std::exchange(lastKept, -1);
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && in != end && QChar::isLowSurrogate(*in)) {
                out = WriteReference(out, QChar::surrogateToUcs4(c, *in++));
            } else if (c >= KeptByteBase && c <= KeptByteBase + 0xFF &&
                       decodeTables().single[c - KeptByteBase] == NoChar) {
                // Only a byte that reading keeps goes back raw; any other would read back as
                // a character the text did not have.
                const uchar byte = uchar(c - KeptByteBase);
                if (kept >= 0 && EncodeTables::joins(uchar(kept), byte))
                    keptGivesWay();
                *out++ = char(byte);
                lastKept = byte;
            } else {
                out = WriteReference(out, c);
            }
            continue;
        }
        quint16 code = codeOf(c);
        if (kept >= 0 && code != NoCode && EncodeTables::joins(uchar(kept), code)) {
            code = t.codeAfterKept(c, uchar(kept));
            if (code == NoCode) {
                keptGivesWay();
                code = t.code[c];
            }
        }
        if (code == NoCode) {
            out = WriteReference(out, c);
        } else if (code < 0x100) {
            *out++ = char(code);
        } else {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        }
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

} // namespace platform
