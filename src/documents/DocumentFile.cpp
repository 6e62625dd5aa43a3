#include "documents/DocumentFile.h"

#include "platform/Cp932.h"
#include "platform/LineEnds.h"

#include <QFile>
#include <QSaveFile>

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
    // Unbuffered: with its write buffer Qt 6.4 takes a short write (disk full) in commit() for
    // success and leaves a cut file. Unbuffered, write() gives the short count back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Only commit() replaces the old file, and it reports a failed flush or rename.
    return file.commit();
}

} // namespace documents
