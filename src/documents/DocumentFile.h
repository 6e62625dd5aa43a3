#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace documents
{

// The largest file that may be opened.
constexpr qint64 MaxDocumentBytes = 120000;

// Lines end at CR or CR LF (a lone LF stays in the line); each line is decoded from code page
// 932 and given back followed by CR LF, the last one too. No bytes, no lines: "".
QString DecodeDocumentBytes(QByteArrayView bytes);

enum class ReadResult { Read, TooLarge, Unreadable };

struct DocumentRead {
    ReadResult result = ReadResult::Unreadable;
    QString text; // when Read
};

// The whole file decoded as above. Only a regular file of at most MaxDocumentBytes is read;
// a larger one is TooLarge, anything else (missing, a folder, a pipe, a device) Unreadable.
DocumentRead ReadDocumentFile(const QString& path);

// The text in code page 932, with CR LF added unless it is empty or already ends with one.
QByteArray EncodeDocumentText(const QString& text);

// Writes all or nothing: on any failure an existing file is left as it was. An existing file
// keeps its links, owner, group, mode and extended attributes.
bool WriteDocumentFile(const QString& path, const QString& text);

} // namespace documents
