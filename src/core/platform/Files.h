// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QList>
#include <QStringList>

#include <optional>
#include <sys/types.h>

class QFile;

namespace platform
{

// The bytes the system takes for a file name, the bytes kept by DecodeFileName among them;
// nothing when the text cannot name a file exactly (a NUL, a lone surrogate that is no kept
// byte, or kept bytes that would read as UTF-8 together).
std::optional<QByteArray> EncodeFileName(const QString& name);

// A file name given as bytes, as text: UTF-8, with each byte that is not part of valid UTF-8
// kept as the lone surrogate U+DC00 + byte, so that EncodeFileName gives the same bytes back
// (日本 in EUC-JP, C6 FC CB DC, opens as itself).
QString DecodeFileName(QByteArrayView name);

// Qt's file dialog names a file whose name is not UTF-8 with U+FFFD for its bad bytes, which
// names no file. The name with those bytes kept, when exactly one file of the folder is named
// so by Qt; otherwise nothing.
QString NameBehindReplacement(const QString& path);

// The folder of the program's own state: $XDG_STATE_HOME/Quillmere, by default
// ~/.local/state/Quillmere. Not created here.
QString StateFolder();
// Makes a folder of the program's state, with its parents, that only its user may enter (0700).
bool MakePrivateFolder(const QString& folder);

// $XDG_RUNTIME_DIR when it is usable for secrets and sockets: an absolute path to a folder
// (not a link) of this user that no one else may enter. Empty otherwise.
QString PrivateRuntimeFolder();

// What a file was when it was read or written, to tell later whether another program has
// changed or replaced it since. Another program can put the modification time back, but not
// the change time: when that moved, or when the times are whole seconds (too coarse to see a
// rewrite within the same second), the hash of the bytes decides.
struct FileStamp {
    bool known = false; // false: no file was read or written
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 seconds = 0; // modification time
    qint64 nanoseconds = 0;
    qint64 changeSeconds = 0; // change time (of the status)
    qint64 changeNanoseconds = 0;
    QByteArray hash; // BLAKE2b-256 of the bytes; in a stamp of a read or a save always
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path as it is now (through links); not known when there is none.
// The hash is there only when the times are whole seconds.
FileStamp StampFile(const QString& path);

enum class DiskChange { Same, Changed, Gone };
// Whether the file at path is still the one the stamp describes. `now`, when given, gets the
// file's stamp as it is, with its hash wherever the decision needed one (and when Same).
DiskChange CompareWithDisk(const FileStamp& stamp, const QString& path, FileStamp* now = nullptr);

enum class ReadStatus { Read, TooLarge, Unreadable };

struct FileBytes {
    ReadStatus status = ReadStatus::Unreadable;
    QByteArray bytes; // when Read
    FileStamp stamp;  // when Read
};

// Opens a regular file for reading, decided as ReadRegularFile decides, so that a file that may
// be long can be read a piece at a time. False for anything else; neither opening nor reading
// ever blocks (a read that would block fails).
bool OpenRegularFile(QFile& file, const QString& path);

// Reads a regular file of at most maxBytes bytes. Pipes, devices, folders and anything else
// that is not a regular file are Unreadable, decided on the opened file itself, and opening
// never blocks, nor does any read (a regular file whose read would block, as /proc/kmsg, is
// Unreadable); a file that gives more than maxBytes (one that grew or that tells no size) is
// TooLarge whatever its size said.
FileBytes ReadRegularFile(const QString& path, qint64 maxBytes);

// Replaces the contents of the file at path (the file a symbolic link names) with bytes, or
// creates it. The old file keeps its inode, links, owner, group, mode and extended
// attributes: it is replaced through a new file and a rename only where that loses none of
// them, and written in place after a full backup copy otherwise. False on any failure, and
// then the old contents are as they were. A file with no write permission bit is never
// written, not even by root.
// An in-place write keeps its backup copy under StateFolder()/backup until the new bytes are
// on disk, so that a crash leaves it for FindLeftoverBackups; where that folder takes no
// whole copy (full, read-only), the copy is kept beside the file, hidden. Temporary and backup
// names stay within the name limit whatever the file's name. Each temporary is recorded, with
// its inode, under StateFolder()/temporaries while it lives: the next save removes one a crash
// left, and nothing else. Where the file system keeps no modes (FAT), the file is saved with
// the mode the file system gives it.
enum class SaveError {
    None,
    DiskFull,
    NoPermission,
    ReadOnlyFileSystem,
    NameTooLong,
    NotRegularFile,
    NoFolder,
    Other,
};
struct SaveReport {
    SaveError error = SaveError::None;
    QString keptBackup;   // the old bytes could not be put back: this file holds them
    QString backupFolder; // no copy of the old bytes could be made: error is this folder's
    FileStamp stamp;      // of the file as written (from the file itself), on success
};
bool SaveFileBytes(const QString& path, QByteArrayView bytes, SaveReport* report = nullptr);

// A backup copy left behind by a save that did not finish (the program ended during it).
struct LeftoverBackup {
    QString target; // the file the backup belongs to
    QString backup; // the backup copy: the target's bytes as they were before the save
};
// The leftovers in StateFolder()/backup, and those kept beside their file in any of the
// folders given, but none that a running save still holds. A backup whose target already holds
// the same bytes is removed silently, and so is a path file whose backup is gone.
QList<LeftoverBackup> FindLeftoverBackups(const QStringList& pageFolders = {});
// Puts the backup's bytes back into its target in place; the target's bytes as they were (a
// torn file) are first copied beside it, or into the backup folder when its folder takes no
// new file, under a name that says so, given in tornCopy. The backup is removed on success.
bool RestoreBackup(const LeftoverBackup& leftover, QString* tornCopy = nullptr);
void DiscardBackup(const LeftoverBackup& leftover);

// A small private file (mode 0600) written whole through a new file and a rename in its
// folder, for the program's own state.
bool WritePrivateFile(const QString& path, QByteArrayView bytes);

} // namespace platform
