// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QFile;

namespace platform
{

// The bytes the system takes for a file name; nothing when the text cannot name a file
// exactly (a NUL, or a lone surrogate kept from a name that was not valid UTF-8).
std::optional<QByteArray> EncodeFileName(const QString& name);

// A file name given as bytes, as text: UTF-8, with each byte that is not part of valid UTF-8
// kept as the lone surrogate U+DC00 + byte. Such a name opens no file, never another one.
QString DecodeFileName(QByteArrayView name);

enum class ReadStatus { Read, TooLarge, Unreadable };

struct FileBytes {
    ReadStatus status = ReadStatus::Unreadable;
    QByteArray bytes; // when Read
};

// Opens a regular file for reading, decided as ReadRegularFile decides, so that a file that may
// be long can be read a piece at a time. False for anything else; opening never blocks.
bool OpenRegularFile(QFile& file, const QString& path);

// Reads a regular file of at most maxBytes bytes. Pipes, devices, folders and anything else
// that is not a regular file are Unreadable, decided on the opened file itself, and opening
// never blocks; a file that gives more than maxBytes (one that grew or that tells no size) is
// TooLarge whatever its size said.
FileBytes ReadRegularFile(const QString& path, qint64 maxBytes);

// Replaces the contents of the file at path (the file a symbolic link names) with bytes, or
// creates it. The old file keeps its inode, links, owner, group, mode and extended
// attributes: it is replaced through a new file and a rename only where that loses none of
// them, and written in place after a full backup copy otherwise. False on any failure, and
// then the old contents are as they were. A file with no write permission bit is never
// written, not even by root.
bool SaveFileBytes(const QString& path, QByteArrayView bytes);

} // namespace platform
