// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/EucJp.h"

#include "core/platform/Iconv.h"

#include <QHash>
#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <vector>

namespace platform
{

namespace
{

constexpr char16_t NoChar = 0xFFFF;
constexpr quint32 NoCode = 0xFFFFFFFF;
constexpr char16_t KeptByteBase = 0xDC00;
constexpr uchar Ss2 = 0x8E;
constexpr uchar Ss3 = 0x8F;
constexpr int Pointers = 94 * 94; // a 94 × 94 plane, rows and cells from A1 to FE

bool isRowByte(uchar b)
{
    return b >= 0xA1 && b <= 0xFE;
}

int pointerOf(uchar row, uchar cell)
{
    return (row - 0xA1) * 94 + (cell - 0xA1);
}

quint32 pack(std::initializer_list<uchar> bytes)
{
    quint32 value = 0;
    for (const uchar b : bytes)
        value = value << 8 | b;
    return quint32(bytes.size()) << 24 | value;
}

quint32 pairCode(int pointer)
{
    return pack({uchar(pointer / 94 + 0xA1), uchar(pointer % 94 + 0xA1)});
}

quint32 tripleCode(int pointer)
{
    return pack({Ss3, uchar(pointer / 94 + 0xA1), uchar(pointer % 94 + 0xA1)});
}

// The Shift_JIS bytes of a pointer: the same 94 × 94 plane, two rows to a lead byte.
std::array<char, 2> shiftJisOf(int pointer)
{
    const int lead = pointer / 188;
    const int trail = pointer % 188;
    return {char(lead + (lead < 0x1F ? 0x81 : 0xC1)), char(trail + (trail < 0x3F ? 0x40 : 0x41))};
}

int pointerOfShiftJis(uchar lead, uchar trail)
{
    const int l = lead - (lead < 0xA0 ? 0x81 : 0xC1);
    const int t = trail - (trail < 0x7F ? 0x40 : 0x41);
    return l * 188 + t;
}

// What a browser's decoder makes of the bytes at a place: a character, or an error of
// `length` bytes (ch == NoChar), after which it reads on afresh.
struct Group {
    int length;
    char16_t ch;
};

struct Tables {
    // index jis0208, read through code page 932 (whose pairs are the same plane), and
    // index jis0212, read through glibc's EUC-JP
    std::array<char16_t, Pointers> jis0208;
    std::array<char16_t, Pointers> jis0212;
    // The code written for each character, packed as length << 24 | bytes; NoCode for none.
    std::array<quint32, 65536> code;

    Tables()
    {
        jis0208.fill(NoChar);
        jis0212.fill(NoChar);
        code.fill(NoCode);
        for (int b = 0; b < 0x80; ++b)
            code[b] = pack({uchar(b)});
        for (int t = 0xA1; t <= 0xDF; ++t)
            code[0xFF61 + t - 0xA1] = pack({Ss2, uchar(t)});

        Converter fromCp932("UTF-32LE", "CP932");
        Converter fromEucJp("UTF-32LE", "EUC-JP");
        if (!fromCp932.isValid() || !fromEucJp.isValid()) {
            qWarning("iconv has no CP932 or EUC-JP: only ASCII and kana will decode");
            return;
        }
        for (int p = 0; p < Pointers; ++p) {
            const std::array<char, 2> sjis = shiftJisOf(p);
            const char16_t c = DecodeOneChar(fromCp932, sjis.data(), 2);
            if (c >= 0x80)
                jis0208[p] = c;
            const char triple[3] = {char(Ss3), char(p / 94 + 0xA1), char(p % 94 + 0xA1)};
            const char16_t d = DecodeOneChar(fromEucJp, triple, 3);
            if (d >= 0x80)
                jis0212[p] = d;
        }
        // A character's first pair is the one browsers write; JIS X 0212 only for what no pair
        // holds (browsers write no JIS X 0212 at all, but a page that has it must save as it
        // was).
        for (int p = 0; p < Pointers; ++p) {
            if (jis0208[p] != NoChar && code[jis0208[p]] == NoCode)
                code[jis0208[p]] = pairCode(p);
        }
        for (int p = 0; p < Pointers; ++p) {
            if (jis0212[p] != NoChar && code[jis0212[p]] == NoCode)
                code[jis0212[p]] = tripleCode(p);
        }
        // Characters that read back as another one that looks the same (〜 as ～): the pair
        // code page 932 writes for them, where that pair is in this plane. Single bytes are
        // left out: ¥ would read back as a backslash.
        Converter toCp932("CP932", "UTF-32LE");
        if (!toCp932.isValid())
            return;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (code[c] != NoCode || QChar::isSurrogate(c))
                continue;
            const unsigned char in[4] = {uchar(c), uchar(c >> 8), 0, 0};
            unsigned char out[8];
            if (toCp932.convert(reinterpret_cast<const char*>(in), 4, reinterpret_cast<char*>(out),
                                sizeof out) != 2 ||
                out[0] < 0x81)
                continue;
            const int p = pointerOfShiftJis(out[0], out[1]);
            if (p >= 0 && p < Pointers && jis0208[p] != NoChar)
                code[c] = pairCode(p);
        }
    }

    Group groupAt(const uchar* at, const uchar* end) const
    {
        const uchar b = at[0];
        if (b < 0x80)
            return {1, b};
        if (b != Ss2 && b != Ss3 && !isRowByte(b))
            return {1, NoChar};
        if (end - at < 2)
            return {1, NoChar};
        const uchar second = at[1];
        if (b == Ss2 && second >= 0xA1 && second <= 0xDF)
            return {2, char16_t(0xFF61 + second - 0xA1)};
        if (b == Ss3 && isRowByte(second)) {
            if (end - at < 3)
                return {2, NoChar};
            const uchar third = at[2];
            if (isRowByte(third) && jis0212[pointerOf(second, third)] != NoChar)
                return {3, jis0212[pointerOf(second, third)]};
            // An ASCII byte after an error is read again; any other is part of it.
            return {third < 0x80 ? 2 : 3, NoChar};
        }
        if (isRowByte(b) && isRowByte(second) && jis0208[pointerOf(b, second)] != NoChar)
            return {2, jis0208[pointerOf(b, second)]};
        return {second < 0x80 ? 1 : 2, NoChar};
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

quint32 packedAt(const uchar* at, int length)
{
    quint32 packed = quint32(length) << 24;
    for (int i = 0; i < length; ++i)
        packed |= quint32(at[i]) << (8 * (length - 1 - i));
    return packed;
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
        const Group g = t.groupAt(in, end);
        if (g.ch != NoChar) {
            *out++ = g.ch;
        } else {
            for (int i = 0; i < g.length; ++i)
                *out++ = char16_t(KeptByteBase + in[i]);
        }
        in += g.length;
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
        const Group g = t.groupAt(in, end);
        if (g.ch == NoChar)
            return false;
        in += g.length;
    }
    return true;
}

QList<quint32> EucJpCodeChoices(QByteArrayView bytes)
{
    const Tables& t = tables();
    const uchar* const begin = bytesOf(bytes);
    const uchar* const end = begin + bytes.size();
    // The characters written in another code than the encoder's somewhere, then every code of
    // theirs in order: a page may hold one character in two codes.
    std::vector<bool> other(65536, false);
    bool any = false;
    for (const uchar* in = begin; in != end;) {
        const Group g = t.groupAt(in, end);
        if (g.ch != NoChar && g.length > 1 && packedAt(in, g.length) != t.code[g.ch])
            other[g.ch] = any = true;
        in += g.length;
    }
    QList<quint32> choices;
    for (const uchar* in = begin; any && in != end;) {
        const Group g = t.groupAt(in, end);
        if (g.ch != NoChar && other[g.ch])
            choices += packedAt(in, g.length);
        in += g.length;
    }
    return choices;
}

QByteArray EncodeEucJp(QStringView text, const QList<quint32>& choices)
{
    const Tables& t = tables();
    // For each character of the choices, its codes in the order of its occurrences.
    QHash<char16_t, QList<quint32>> chosen;
    for (const quint32 packed : choices) {
        const int n = int(packed >> 24);
        if (n < 2 || n > 3)
            continue;
        uchar bytes[3] = {};
        for (int i = 0; i < n; ++i)
            bytes[i] = uchar(packed >> (8 * (n - 1 - i)));
        const Group g = t.groupAt(bytes, bytes + n);
        if (g.length == n && g.ch != NoChar)
            chosen[g.ch] += packed;
    }
    QHash<char16_t, qsizetype> used;
    auto codeOf = [&](char16_t c) {
        if (chosen.isEmpty())
            return t.code[c];
        const auto it = chosen.constFind(c);
        if (it == chosen.constEnd())
            return t.code[c];
        const qsizetype n = used[c]++;
        return n < it->size() ? it->at(n) : t.code[c];
    };

    QByteArray out;
    out.reserve(text.size() * 2);
    QList<qsizetype> kept; // where kept bytes were written, in order
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendReference(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF) {
            kept += out.size();
            out += char(c - KeptByteBase);
        } else if (const quint32 packed = codeOf(c); packed != NoCode) {
            appendCode(out, packed);
        } else {
            appendReference(out, c); // a lone surrogate too
        }
    }
    if (kept.isEmpty())
        return out;

    // Read the kept bytes as a browser will: each error that lies wholly within a run of kept
    // bytes is written as it is; a kept byte that would make a character, or an error that
    // takes in bytes after the run, gives way. Its reference is ASCII, so reading starts afresh
    // after it, as it does after an error and after every code written for a character.
    std::vector<qsizetype> runEnd(kept.size());
    for (qsizetype k = kept.size() - 1; k >= 0; --k) {
        const bool next = k + 1 < kept.size() && kept[k + 1] == kept[k] + 1;
        runEnd[k] = next ? runEnd[k + 1] : kept[k] + 1;
    }
    const uchar* const bytes = bytesOf(out);
    const uchar* const end = bytes + out.size();
    QByteArray checked;
    checked.reserve(out.size() + 8);
    qsizetype k = 0;
    qsizetype i = 0;
    while (i < out.size()) {
        if (k == kept.size() || kept[k] != i) {
            checked += out[i++];
            continue;
        }
        const Group g = t.groupAt(bytes + i, end);
        if (g.ch == NoChar && i + g.length <= runEnd[k]) {
            checked.append(out.constData() + i, g.length);
            i += g.length;
            k += g.length;
        } else {
            appendReference(checked, 0xFFFD);
            ++i;
            ++k;
        }
    }
    return checked;
}

} // namespace platform
