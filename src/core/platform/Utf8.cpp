// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Utf8.h"

#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"

#include <QByteArrayList>
#include <QList>
#include <QStringDecoder>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <initializer_list>

namespace platform
{

namespace
{

constexpr char16_t KeptByteBase = 0xDC00;
constexpr qsizetype MetaWindow = 1024;

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype at)
{
    for (qsizetype length = 1; length <= 4 && at + length <= bytes.size(); ++length) {
        if (bytes.sliced(at, length).isValidUtf8())
            return length;
    }
    return 0;
}

// Valid UTF-8 as text; a U+FEFF at the start is a character like any other (Qt would drop it).
QString fromValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

void appendReference(QByteArray& out, char32_t c)
{
    out += "&#" + QByteArray::number(uint(c)) + ';';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The names the page declares, in lower case.
QByteArrayList declaredCharsets(QByteArrayView head)
{
    QByteArrayList declared;
    const QByteArray text = head.toByteArray().toLower();
    for (const CharsetDeclaration& d : FindCharsetDeclarations(head))
        declared += text.sliced(d.at, d.length);
    return declared;
}

bool declaresCharset(const QByteArrayList& declared, std::initializer_list<QByteArrayView> names)
{
    return std::any_of(declared.begin(), declared.end(), [&](const QByteArray& value) {
        return std::find(names.begin(), names.end(), value) != names.end();
    });
}

// Whether code page 932 reads every byte.
bool isCp932(QByteArrayView bytes)
{
    const QString text = DecodeCp932(bytes);
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= KeptByteBase + 0x80 && c.unicode() <= KeptByteBase + 0xFF;
    });
}

// Whether libuchardet takes the bytes for EUC-JP: it weighs how Japanese text runs, which the
// bytes alone cannot show (most EUC-JP pairs are valid code page 932 too).
bool readsAsEucJp(QByteArrayView bytes)
{
    const uchardet_t detector = uchardet_new();
    if (!detector)
        return false;
    bool eucJp = false;
    if (uchardet_handle_data(detector, bytes.data(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        eucJp = qstricmp(uchardet_get_charset(detector), "EUC-JP") == 0;
    }
    uchardet_delete(detector);
    return eucJp;
}

} // namespace

QList<CharsetDeclaration> FindCharsetDeclarations(QByteArrayView head)
{
    QList<CharsetDeclaration> declared;
    const QByteArray text = head.toByteArray().toLower();
    for (qsizetype at = text.indexOf("<meta"); at >= 0; at = text.indexOf("<meta", at + 1)) {
        qsizetype end = text.indexOf('>', at);
        if (end < 0)
            end = text.size();
        for (qsizetype name = text.indexOf("charset", at); name >= 0 && name < end;
             name = text.indexOf("charset", name + 1)) {
            qsizetype i = name + 7;
            while (i < end && isSpace(text[i]))
                ++i;
            if (i == end || text[i] != '=')
                continue;
            ++i;
            while (i < end && (isSpace(text[i]) || text[i] == '"' || text[i] == '\''))
                ++i;
            qsizetype valueEnd = i;
            while (valueEnd < end && (QChar::isLetterOrNumber(uchar(text[valueEnd])) ||
                                      text[valueEnd] == '-' || text[valueEnd] == '_'))
                ++valueEnd;
            declared += CharsetDeclaration{i, valueEnd - i};
        }
    }
    return declared;
}

QString DecodeUtf8(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return fromValidUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (const qsizetype length = sequenceAt(bytes, i)) {
            text += fromValidUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            text += QChar(char16_t(KeptByteBase + uchar(bytes[i])));
            ++i;
        }
    }
    return text;
}

QByteArray EncodeUtf8(QStringView text)
{
    if (text.isValidUtf16())
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 3);
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c)) {
            out += QStringView(&c, 1).toUtf8();
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            out += text.sliced(i, 2).toUtf8();
            ++i;
        } else if (c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF) {
            kept += out.size();
            out += char(c - KeptByteBase);
        } else {
            appendReference(out, c);
        }
    }
    if (kept.isEmpty())
        return out;
    // A kept byte that now starts a character (an edit joined it to the kept bytes after it)
    // gives way, so that reading back shows what the text showed.
    QByteArray checked;
    checked.reserve(out.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (next < kept.size() && kept[next] == i) {
            ++next;
            if (sequenceAt(out, i) > 0) {
                appendReference(checked, 0xFFFD);
                continue;
            }
        }
        checked += out[i];
    }
    return checked;
}

PageEncoding DetectTextEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return PageEncoding::Utf8WithBom;
    if (!bytes.isValidUtf8())
        return PageEncoding::Cp932;
    for (const char b : bytes) {
        if (uchar(b) >= 0x80)
            return PageEncoding::Utf8;
    }
    return PageEncoding::Cp932; // ASCII: the same text either way
}

PageEncoding DetectPageEncoding(QByteArrayView bytes)
{
    const PageEncoding undeclared = DetectTextEncoding(bytes);
    if (undeclared == PageEncoding::Utf8WithBom)
        return undeclared;
    const QByteArrayList declared =
        declaredCharsets(bytes.first(std::min(bytes.size(), MetaWindow)));
    // The declaration is what a browser goes by: it wins over bytes that are valid UTF-8 too.
    if (declaresCharset(declared, {"euc-jp", "x-euc-jp"}) && IsEucJp(bytes))
        return PageEncoding::EucJp;
    if (undeclared == PageEncoding::Cp932 && bytes.isValidUtf8() &&
        declaresCharset(declared, {"utf-8", "utf8"}))
        return PageEncoding::Utf8;
    // A page that declares nothing: EUC-JP only when every byte is EUC-JP, and either the
    // detector reads it as Japanese in EUC-JP or code page 932 would keep some of its bytes
    // (a short page is too little for the detector). Anything in doubt stays code page 932.
    if (undeclared == PageEncoding::Cp932 && declared.isEmpty() && !bytes.isValidUtf8() &&
        IsEucJp(bytes) && (!isCp932(bytes) || readsAsEucJp(bytes)))
        return PageEncoding::EucJp;
    return undeclared;
}

} // namespace platform
