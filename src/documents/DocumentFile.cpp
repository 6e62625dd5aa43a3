#include "documents/DocumentFile.h"

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace documents
{

QString DecodeDocumentBytes(QByteArrayView bytes)
{
    // CR and LF are never trail bytes in CP932, so the line rule can run on the decoded text.
    QString text = platform::DecodeCp932(bytes);
    if (text.isEmpty())
        return text;

    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* const last = end - 1;
    qsizetype loneCrs = 0;
    for (const char16_t* p = begin; p != last; ++p)
        loneCrs += p[0] == u'\r' && p[1] != u'\n';
    loneCrs += *last == u'\r';
    // Most pages have CR LF only: then the decoded text is used as it is.
    if (loneCrs > 0) {
        QString lines(text.size() + loneCrs, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(lines.data());
        for (const char16_t* p = begin; p != end; ++p) {
            *out++ = *p;
            if (*p == u'\r' && (p == last || p[1] != u'\n'))
                *out++ = u'\n';
        }
        text = std::move(lines);
    }
    if (!text.endsWith(u"\r\n"))
        text.append(u"\r\n");
    return text;
}

DocumentRead ReadDocumentFile(const QString& path)
{
    const platform::FileBytes file = platform::ReadRegularFile(path, MaxDocumentBytes);
    switch (file.status) {
    case platform::ReadStatus::Read:
        return {ReadResult::Read, DecodeDocumentBytes(file.bytes)};
    case platform::ReadStatus::TooLarge:
        return {ReadResult::TooLarge, {}};
    case platform::ReadStatus::Unreadable:
        break;
    }
    return {};
}

QByteArray EncodeDocumentText(const QString& text)
{
    QByteArray bytes = platform::EncodeCp932(text);
    if (!text.isEmpty() && !text.endsWith(u"\r\n"))
        bytes.append("\r\n");
    return bytes;
}

bool WriteDocumentFile(const QString& path, const QString& text)
{
    return platform::SaveFileBytes(path, EncodeDocumentText(text));
}

} // namespace documents
