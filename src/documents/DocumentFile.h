#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace documents
{

// The largest file that may be opened; the caller checks the size before reading.
constexpr qint64 MaxDocumentBytes = 120000;

// Lines end at CR or CR LF (a lone LF stays in the line); each line is decoded from code page
// 932 and given back followed by CR LF, the last one too. No bytes, no lines: "".
QString DecodeDocumentBytes(QByteArrayView bytes);

// The whole file decoded as above; nullopt when it cannot be opened or read.
std::optional<QString> ReadDocumentFile(const QString& path);

// The text in code page 932, with CR LF added unless it is empty or already ends with one.
QByteArray EncodeDocumentText(const QString& text);

// Writes all or nothing: on any failure an existing file is left as it was.
bool WriteDocumentFile(const QString& path, const QString& text);

} // namespace documents
