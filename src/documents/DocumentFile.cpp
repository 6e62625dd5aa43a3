#include "documents/DocumentFile.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QSaveFile>

namespace documents {

QString DecodeDocumentBytes(QByteArrayView bytes)
{
    // CR and LF are never trail bytes in CP932, so the line rule can run on the decoded text.
    const QString decoded = platform::DecodeCp932(bytes);
    if (decoded.isEmpty())
        return decoded;

    QString text;
    text.reserve(decoded.size() + decoded.size() / 32 + 2);
    const QChar* in = decoded.constData();
    const QChar* const end = in + decoded.size();
    while (in != end) {
        const QChar* cr = std::find(in, end, u'\r');
        text.append(in, cr - in);
        if (cr == end)
            break;
        text.append(u"\r\n");
        in = cr + 1;
        if (in != end && *in == u'\n')
            ++in;
    }
    if (!text.endsWith(u"\r\n"))
        text.append(u"\r\n");
    return text;
}

std::optional<QString> ReadDocumentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return DecodeDocumentBytes(bytes);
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
    const QByteArray bytes = EncodeDocumentText(text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Only commit() replaces the old file, and it reports a failed flush or rename.
    return file.commit();
}

} // namespace documents
