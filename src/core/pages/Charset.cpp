// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pages/Charset.h"

#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"

#include <QSet>

namespace pages
{

namespace
{

// The text as bytes of the same length, ASCII kept and every other character an 'x': the
// declarations are found in it where they are in the text.
QByteArray asciiMask(const QString& text)
{
    QByteArray mask(text.size(), 'x');
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            mask[i] = char(text[i].unicode());
    }
    return mask;
}

// Where a declaration goes in a page without one: after <head>, after <html>, or at the start.
// The second value says whether that tag is written in capitals.
std::pair<qsizetype, bool> placeForDeclaration(const QByteArray& mask)
{
    const QByteArray lower = mask.toLower();
    for (const char* tag : {"<head", "<html"}) {
        for (qsizetype at = lower.indexOf(tag); at >= 0; at = lower.indexOf(tag, at + 1)) {
            const qsizetype after = at + qsizetype(qstrlen(tag));
            if (after < lower.size() && lower[after] != '>' && lower[after] != ' ' &&
                lower[after] != '\t' && lower[after] != '\r' && lower[after] != '\n')
                continue; // <header>, <htmlx>
            const qsizetype end = lower.indexOf('>', after);
            if (end < 0)
                break;
            return {end + 1, mask[at + 1] == 'H'};
        }
    }
    return {-1, false};
}

} // namespace

QString CharsetName(platform::PageEncoding encoding)
{
    switch (encoding) {
    case platform::PageEncoding::Cp932:
        break;
    case platform::PageEncoding::EucJp:
        return QStringLiteral("EUC-JP");
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8");
    }
    return QStringLiteral("Shift_JIS");
}

QString DeclareCharset(const QString& text, const QString& charset)
{
    const QByteArray mask = asciiMask(text);
    const QList<platform::CharsetDeclaration> found = platform::FindCharsetDeclarations(mask);
    QString out = text;
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        out.replace(found[i].at, found[i].length, charset);
    if (!found.isEmpty())
        return out;
    const auto [at, capitals] = placeForDeclaration(mask);
    const QString tag =
        capitals ? QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                  "charset=%1\">")
                       .arg(charset)
                 : QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=%1\">")
                       .arg(charset);
    if (at < 0)
        return tag + QStringLiteral("\r\n") + text;
    return out.insert(at, QStringLiteral("\r\n") + tag);
}

QStringList UnencodableCharacters(const QString& text, platform::PageEncoding encoding)
{
    QStringList list;
    QSet<char32_t> seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        const QStringView one(text.constData() + i, length);
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : c;
        i += length - 1;
        // ASCII is in every one; a kept byte is written back as it was.
        if (code < 0x80 || (code >= 0xDC80 && code <= 0xDCFF) || seen.contains(code))
            continue;
        seen.insert(code);
        QByteArray bytes;
        switch (encoding) {
        case platform::PageEncoding::Cp932:
            bytes = platform::EncodeCp932(one);
            break;
        case platform::PageEncoding::EucJp:
            bytes = platform::EncodeEucJp(one);
            break;
        case platform::PageEncoding::Utf8:
        case platform::PageEncoding::Utf8WithBom:
            bytes = platform::EncodeUtf8(one);
            break;
        }
        if (bytes.startsWith("&#"))
            list += one.toString();
    }
    return list;
}

} // namespace pages
