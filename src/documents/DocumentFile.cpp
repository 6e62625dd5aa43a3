#include "documents/DocumentFile.h"

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/LineEnds.h"

namespace documents
{

QString DecodeDocumentBytes(QByteArrayView bytes)
{
    // CR and LF are never trail bytes in CP932, so the line rule can run on the decoded text.
    QString text = platform::documentLineEnds(platform::DecodeCp932(bytes));
    if (text.isEmpty())
        return text;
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
