// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pages/DocumentFile.h"

#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"
#include "core/platform/Files.h"
#include "core/platform/LineEnds.h"
#include "core/platform/Utf8.h"

namespace documents
{

namespace
{
// CR and LF are never trail bytes in CP932, so the line rule can run on the decoded text.
QString documentText(const QString& decoded)
{
    QString text = platform::documentLineEnds(decoded);
    if (text.isEmpty())
        return text;
    if (!text.endsWith(u"\r\n"))
        text.append(u"\r\n");
    return text;
}
} // namespace

QString DecodeDocumentBytes(QByteArrayView bytes)
{
    return documentText(platform::DecodeCp932(bytes));
}

Page DecodePage(QByteArrayView bytes)
{
    return DecodePageAs(bytes, platform::DetectPageEncoding(bytes));
}

Page DecodePageAs(QByteArrayView bytes, platform::PageEncoding encoding)
{
    // UTF-8 with or without its byte-order mark is whatever the bytes have.
    if (encoding == platform::PageEncoding::Utf8 || encoding == platform::PageEncoding::Utf8WithBom)
        encoding = bytes.startsWith(platform::Utf8Bom) ? platform::PageEncoding::Utf8WithBom
                                                       : platform::PageEncoding::Utf8;
    QString text;
    switch (encoding) {
    case platform::PageEncoding::Cp932: {
        QList<quint16> choices;
        QString decoded = platform::DecodeCp932(bytes, choices);
        PageFormat format;
        for (const quint16 code : std::as_const(choices))
            format.codeChoices += code;
        return {documentText(decoded), format};
    }
    case platform::PageEncoding::Utf8WithBom:
        text = DecodeBytesAs(bytes.sliced(platform::Utf8Bom.size()), encoding);
        break;
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::EucJp:
        text = DecodeBytesAs(bytes, encoding);
        break;
    }
    const bool lf = !text.contains(u'\r');
    PageFormat format{encoding, lf};
    if (encoding == platform::PageEncoding::EucJp)
        format.codeChoices = platform::EucJpCodeChoices(bytes);
    return {lf ? platform::toCrLf(text) : platform::documentLineEnds(text), format};
}

QString DecodeBytesAs(QByteArrayView bytes, platform::PageEncoding encoding)
{
    switch (encoding) {
    case platform::PageEncoding::Cp932:
        break;
    case platform::PageEncoding::Utf8WithBom:
    case platform::PageEncoding::Utf8:
        return platform::DecodeUtf8(bytes);
    case platform::PageEncoding::EucJp:
        return platform::DecodeEucJp(bytes);
    }
    return platform::DecodeCp932(bytes);
}

namespace
{
QList<quint16> cp932Choices(const PageFormat& format)
{
    QList<quint16> choices;
    for (const quint32 code : format.codeChoices)
        choices += quint16(code);
    return choices;
}
} // namespace

QByteArray EncodeTextAs(QStringView text, const PageFormat& format)
{
    switch (format.encoding) {
    case platform::PageEncoding::Cp932:
        break;
    case platform::PageEncoding::Utf8WithBom:
    case platform::PageEncoding::Utf8:
        return platform::EncodeUtf8(text);
    case platform::PageEncoding::EucJp:
        return platform::EncodeEucJp(text, format.codeChoices);
    }
    return platform::EncodeCp932(text, cp932Choices(format));
}

QByteArray EncodePage(const QString& text, const PageFormat& format)
{
    if (format.encoding == platform::PageEncoding::Cp932)
        return EncodeDocumentText(text, cp932Choices(format));
    const QString lines = format.lfLineEnds ? platform::crLfToLf(text) : text;
    const QByteArray bytes = EncodeTextAs(lines, format);
    return format.encoding == platform::PageEncoding::Utf8WithBom
               ? platform::Utf8Bom.toByteArray() + bytes
               : bytes;
}

DocumentRead ReadDocumentFile(const QString& path, std::optional<platform::PageEncoding> encoding)
{
    const platform::FileBytes file = platform::ReadRegularFile(path, MaxDocumentBytes);
    switch (file.status) {
    case platform::ReadStatus::Read: {
        Page page = encoding ? DecodePageAs(file.bytes, *encoding) : DecodePage(file.bytes);
        return {ReadResult::Read, std::move(page.text), page.format, file.stamp};
    }
    case platform::ReadStatus::TooLarge:
        return {ReadResult::TooLarge, {}, {}, {}};
    case platform::ReadStatus::Unreadable:
        break;
    }
    return {};
}

QByteArray EncodeDocumentText(const QString& text, const QList<quint16>& choices)
{
    QByteArray bytes = platform::EncodeCp932(text, choices);
    if (!text.isEmpty() && !text.endsWith(u"\r\n"))
        bytes.append("\r\n");
    return bytes;
}

bool WriteDocumentFile(const QString& path, const QString& text, const PageFormat& format,
                       platform::SaveReport* report)
{
    return platform::SaveFileBytes(path, EncodePage(text, format), report);
}

} // namespace documents
