// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Files.h"

#include "core/platform/AppTitle.h"
#include "core/platform/Utf8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

// A file descriptor closed on every way out.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over, no longer to be closed here.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now; false when close reports a failed write.
    bool reset(int fd = -1)
    {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = fd;
        return ok;
    }

private:
    int m_fd;
};

// A file of ours that goes away unless it is kept, with the record that proves it ours.
class OwnFile
{
public:
    OwnFile() = default;
    ~OwnFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        // Still locked: no clean-up takes the record while the file may be there.
        if (!m_recordName.isEmpty())
            ::unlink(m_recordName.constData());
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // A new private file from a mkostemp pattern ending in XXXXXX.
    bool create(QByteArray pattern)
    {
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        fd_.reset(fd);
        m_name = pattern;
        return true;
    }
    int fd() const { return fd_.get(); }
    const QByteArray& name() const { return m_name; }
    bool close() { return fd_.reset(); }
    // Leaves the file where it is: it has been renamed, or it must be kept.
    void keep() { m_name.clear(); }
    // The record of this file, locked while it lives; written by the caller.
    void setRecord(int fd, const QByteArray& name)
    {
        m_record.reset(fd);
        m_recordName = name;
    }

private:
    Fd fd_;
    QByteArray m_name;
    Fd m_record;
    QByteArray m_recordName;
};

// errno as it was at the first failure, before any clean-up could change it.
struct Outcome {
    int error = 0;
    QString keptBackup;
    QString backupFolder;
    // The written file's status, from its own descriptor once its bytes are on disk.
    struct stat written {
    };
    bool stamped = false;
    void stampFrom(int fd) { stamped = ::fstat(fd, &written) == 0; }
    bool fail()
    {
        if (error == 0)
            error = errno ? errno : EIO;
        return false;
    }
    bool fail(int code)
    {
        errno = code;
        return fail();
    }
};

bool writeAll(int fd, const char* data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The whole of one file into another, both from their start; the length copied, or -1.
qint64 copyAll(int from, int to)
{
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return offset;
        if (!writeAll(to, buffer, n, offset))
            return -1;
        offset += n;
    }
}

// Cuts or grows the file to length, asking the system only when its length differs: so a
// failing truncate cannot stop the old bytes from going back over a file that kept its length.
bool setLength(int fd, off_t length)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size == length)
        return true;
    return ::ftruncate(fd, length) == 0;
}

// Also true when it cannot be told, so that the careful path is taken.
bool hasExtendedAttributes(int fd)
{
    const ssize_t n = ::flistxattr(fd, nullptr, 0);
    return n > 0 || (n < 0 && errno != ENOTSUP);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray baseNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// At most `room` bytes of a name, cut before a character, never inside one.
QByteArray fitName(QByteArray name, qsizetype room)
{
    if (name.size() <= room)
        return name;
    qsizetype cut = room;
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    name.truncate(cut);
    return name;
}

// Our temporaries beside a target: "." + name + TempMark + six random characters.
constexpr char TempMark[] = ".qm-";
constexpr qsizetype TempExtra = 1 + sizeof TempMark - 1 + 6;

void syncFolder(const QByteArray& path)
{
    const Fd folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
}

// The process's umask, read without setting it: setting it, even for a moment, would change
// the mode of a file another thread creates meanwhile.
mode_t readUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Read once as the program starts, before any thread of its own.
const mode_t StartUmask = readUmask();

// Gives a new file of ours its mode. A file system that keeps no modes (FAT, some FUSE file
// systems) refuses even the file's owner, or has no such call: the file then keeps the mode it
// was given there.
bool setModeOfOwnFile(int fd, mode_t mode)
{
    return ::fchmod(fd, mode) == 0 || errno == EPERM || errno == ENOTSUP || errno == ENOSYS;
}

// Writes a new file beside the target and renames it over the target.
bool replaceByRename(OwnFile& temp, const QByteArray& target, QByteArrayView bytes, mode_t mode,
                     Outcome& out)
{
    // The mode is set after writing: a write by a non-root owner clears a setuid bit. The file
    // stays open until it has its final name. Its status is taken before the rename: a write by
    // another program right after the rename is not taken for ours.
    if (!writeAll(temp.fd(), bytes.data(), bytes.size(), 0) || !setModeOfOwnFile(temp.fd(), mode) ||
        ::fsync(temp.fd()) != 0)
        return out.fail();
    out.stampFrom(temp.fd());
    if (::rename(temp.name().constData(), target.constData()) != 0)
        return out.fail();
    temp.keep();
    temp.close();
    syncFolder(target);
    return true;
}

QByteArray encodedOrEmpty(const QString& path)
{
    return EncodeFileName(path).value_or(QByteArray());
}

QString backupFolder()
{
    return StateFolder() + QStringLiteral("/backup");
}

QString temporariesFolder()
{
    return StateFolder() + QStringLiteral("/temporaries");
}

QByteArray absolutePath(const QByteArray& path)
{
    if (path.startsWith('/'))
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    const QByteArray folder(cwd ? cwd : "");
    std::free(cwd);
    return folder + '/' + path;
}

// Writes down that a temporary is ours: its device, inode and full path, in a record locked
// while the temporary lives. A temporary that cannot be recorded is still used; only a crash
// then leaves it behind for good.
void recordTemporary(OwnFile& file)
{
    struct stat st;
    const QString folder = temporariesFolder();
    const QByteArray encoded = encodedOrEmpty(folder);
    if (encoded.isEmpty() || ::fstat(file.fd(), &st) != 0 || !MakePrivateFolder(folder))
        return;
    QByteArray pattern = encoded + "/XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    ::flock(fd, LOCK_EX);
    file.setRecord(fd, pattern);
    const QByteArray text = QByteArray::number(quint64(st.st_dev)) + ' ' +
                            QByteArray::number(quint64(st.st_ino)) + '\n' +
                            absolutePath(file.name());
    // A plain write: a record is no part of the page's bytes.
    const char* data = text.constData();
    for (qsizetype left = text.size(); left > 0;) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a torn record names no file of ours: the clean-up removes only the record
        data += n;
        left -= n;
    }
}

// Temporaries a crash left: those whose record no running save holds, still the very file
// the record names (device and inode), a regular file of this user. Anything else, a user's
// file that only looks like one of ours included, is left alone.
void removeStaleTemporaries()
{
    const QByteArray folder = encodedOrEmpty(temporariesFolder());
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const Fd record(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!record.isOpen() || ::flock(record.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        char buffer[PATH_MAX + 64];
        const ssize_t n = ::pread(record.get(), buffer, sizeof buffer, 0);
        const QByteArray text(buffer, std::max<ssize_t>(n, 0));
        const qsizetype line = text.indexOf('\n');
        const QByteArrayList ids = text.left(line).split(' ');
        const QByteArray temp = text.mid(line + 1);
        struct stat st;
        if (line > 0 && ids.size() == 2 && temp.startsWith('/') &&
            ::lstat(temp.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_dev == dev_t(ids.at(0).toULongLong()) &&
            st.st_ino == ino_t(ids.at(1).toULongLong()))
            ::unlink(temp.constData());
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A hidden file beside the target, to be renamed over it.
bool createBeside(OwnFile& file, const QByteArray& target)
{
    removeStaleTemporaries();
    const QByteArray folder = folderOf(target);
    const QByteArray base = fitName(baseNameOf(target), NAME_MAX - TempExtra);
    if (!file.create(folder + "/." + base + TempMark + "XXXXXX"))
        return false;
    recordTemporary(file);
    return true;
}

constexpr char BackupSuffix[] = ".bak";
constexpr char SidecarSuffix[] = ".path";

QByteArray sidecarOf(const QByteArray& backup)
{
    return backup.chopped(sizeof BackupSuffix - 1) + SidecarSuffix;
}

// A full copy of a file's old bytes, named after the file, with the file's full path in a
// small file beside it. The path file is written only once the copy is whole and on disk: a
// backup without one is no backup. Locked while the save runs. It goes into the backup folder,
// or where that takes no whole copy (full, read-only, missing), hidden beside the file.
class Backup
{
public:
    ~Backup() { discard(); }

    // A whole copy of the open file `from`, of `size` bytes.
    bool make(int from, const QByteArray& target, off_t size, Outcome& out)
    {
        const QString folder = backupFolder();
        const QByteArray encoded = encodedOrEmpty(folder);
        if (!encoded.isEmpty() && MakePrivateFolder(folder) &&
            makeIn(encoded + '/', ".", from, target, size))
            return true;
        const int error = errno ? errno : EIO;
        discard();
        if (makeIn(folderOf(target) + "/.", TempMark, from, target, size))
            return true;
        discard();
        // The page's own folder may be fine: the message names the folder that is not.
        out.backupFolder = folder;
        return out.fail(error);
    }
    int fd() const { return m_fd.get(); }
    const QByteArray& name() const { return m_name; }

    // Marks the copy as whole, for the target at its full path.
    bool commit(const QByteArray& target)
    {
        const QByteArray sidecar = sidecarOf(m_name);
        const Fd fd(::open(sidecar.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.isOpen() || !writeAll(fd.get(), target.constData(), target.size(), 0) ||
            ::fsync(fd.get()) != 0) {
            ::unlink(sidecar.constData());
            return false;
        }
        syncFolder(m_name);
        return true;
    }
    void keep() { m_keep = true; }

private:
    bool makeIn(const QByteArray& prefix, const char* mark, int from, const QByteArray& target,
                off_t size)
    {
        const qsizetype suffix = std::max(sizeof BackupSuffix, sizeof SidecarSuffix) - 1;
        const qsizetype extra = baseNameOf(prefix).size() + qsizetype(std::strlen(mark)) + 6;
        const QByteArray base = fitName(baseNameOf(target), NAME_MAX - extra - suffix);
        QByteArray pattern = prefix + base + mark + "XXXXXX" + BackupSuffix;
        const int fd = ::mkostemps(pattern.data(), sizeof BackupSuffix - 1, O_CLOEXEC);
        if (fd < 0)
            return false;
        m_fd.reset(fd);
        m_name = pattern;
        ::flock(fd, LOCK_EX);
        return copyAll(from, fd) == size && ::fsync(fd) == 0 && commit(target);
    }
    void discard()
    {
        if (m_keep || m_name.isEmpty())
            return;
        ::unlink(sidecarOf(m_name).constData());
        ::unlink(m_name.constData());
        m_name.clear();
        m_fd.reset();
    }

    Fd m_fd;
    QByteArray m_name;
    bool m_keep = false;
};

// Puts the bytes into the open file itself, after a full copy of its old bytes that puts them
// back when anything fails. The copy stays on disk until the new bytes are.
bool writeInPlace(int fd, const QByteArray& target, const struct stat& old, QByteArrayView bytes,
                  Outcome& out)
{
    Backup backup;
    if (!backup.make(fd, target, old.st_size, out))
        return false;

    const mode_t mode = old.st_mode & 07777;
    auto keepMode = [&] {
        struct stat now;
        if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    };
    if (writeAll(fd, bytes.data(), bytes.size(), 0) && setLength(fd, bytes.size()) &&
        ::fsync(fd) == 0) {
        keepMode();
        out.stampFrom(fd);
        return true;
    }
    out.fail();
    // The old bytes go back into the blocks they had, so a full disk takes them again.
    const bool restored =
        copyAll(backup.fd(), fd) == old.st_size && setLength(fd, old.st_size) && ::fsync(fd) == 0;
    keepMode();
    if (!restored) {
        backup.keep(); // the only whole copy left
        out.keptBackup = DecodeFileName(backup.name());
    }
    return false;
}

bool createFile(const QByteArray& target, QByteArrayView bytes, Outcome& out)
{
    OwnFile temp;
    if (!createBeside(temp, target))
        return out.fail();
    return replaceByRename(temp, target, bytes, 0666 & ~StartUmask, out);
}

// Where a chain of symbolic links ends: the first name in it that names nothing.
QByteArray endOfLinks(QByteArray name)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), buffer, sizeof buffer);
        if (n <= 0 || n == ssize_t(sizeof buffer))
            return {};
        QByteArray next(buffer, n);
        name = next.startsWith('/') ? next : folderOf(name) + '/' + next;
    }
    errno = ELOOP;
    return {};
}

SaveError errorOf(int code)
{
    switch (code) {
    case 0:
        return SaveError::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SaveError::DiskFull;
    case EACCES:
    case EPERM:
        return SaveError::NoPermission;
    case EROFS:
        return SaveError::ReadOnlyFileSystem;
    case ENAMETOOLONG:
        return SaveError::NameTooLong;
    case EISDIR:
    case ENODEV:
    case ENXIO:
        return SaveError::NotRegularFile;
    case ENOENT:
    case ENOTDIR:
        return SaveError::NoFolder;
    default:
        return SaveError::Other;
    }
}

// BLAKE2b: as sure as SHA-256 to tell two contents apart, and four times as fast, which a read
// or a save of every page pays.
constexpr QCryptographicHash::Algorithm StampHash = QCryptographicHash::Blake2b_256;

QByteArray hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, StampHash);
}

// The hash of an open file's bytes.
QByteArray hashOfFile(int fd)
{
    QCryptographicHash hash(StampHash);
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            return hash.result();
        hash.addData(QByteArrayView(buffer, n));
        offset += n;
    }
}

// A stamp from a file's status alone, without a hash.
FileStamp statusStamp(const struct stat& st)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.changeSeconds = st.st_ctim.tv_sec;
    stamp.changeNanoseconds = st.st_ctim.tv_nsec;
    return stamp;
}

// A stamp of the file whose status and bytes these are.
FileStamp stampOf(const struct stat& st, QByteArrayView bytes)
{
    FileStamp stamp = statusStamp(st);
    stamp.hash = hashOf(bytes);
    return stamp;
}

// Whole seconds: too coarse to tell a rewrite within the same second.
bool coarseTimes(const FileStamp& stamp)
{
    return stamp.nanoseconds == 0;
}

// Whether two statuses show the same file, its change time apart.
bool sameButChangeTime(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

bool sameStatus(const FileStamp& a, const FileStamp& b)
{
    return sameButChangeTime(a, b) && a.changeSeconds == b.changeSeconds &&
           a.changeNanoseconds == b.changeNanoseconds;
}

} // namespace

std::optional<QByteArray> EncodeFileName(const QString& name)
{
    if (name.contains(QChar(u'\0')))
        return std::nullopt;
    if (name.isValidUtf16())
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            bytes += name.sliced(i++, 2).toUtf8();
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes += char(c - 0xDC00); // a byte kept from a name that was not UTF-8
        } else if (QChar::isSurrogate(c)) {
            return std::nullopt;
        } else {
            bytes += QStringView(&c, 1).toUtf8();
        }
    }
    // Kept bytes that now read as UTF-8 (an edit joined them) would name another file.
    if (DecodeFileName(bytes) != name)
        return std::nullopt;
    return bytes;
}

QString DecodeFileName(QByteArrayView name)
{
    return DecodeUtf8(name);
}

QString NameBehindReplacement(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString last = path.mid(slash + 1);
    if (slash < 0 || !last.contains(QChar::ReplacementCharacter))
        return {};
    const QString folder = path.left(slash);
    const std::optional<QByteArray> folderBytes =
        EncodeFileName(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!folderBytes)
        return {};
    DIR* dir = ::opendir(folderBytes->constData());
    if (!dir)
        return {};
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // As Qt names it: its UTF-8 decoder makes U+FFFD of bytes that are not UTF-8.
        if (!name.isValidUtf8() && QString::fromUtf8(name) == last) {
            found = folder + QLatin1Char('/') + DecodeFileName(name);
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : QString();
}

namespace
{
// The file at path opened for reading when it is a regular file, or -1. Opening and reading
// never block: a regular file whose read would block (/proc/kmsg) fails to read instead.
int openRegular(const QString& path)
{
    const std::optional<QByteArray> name = EncodeFileName(path);
    if (!name)
        return -1;
    // Looked at by name first only so that no device is ever opened: opening one can do
    // something (a tape rewinds). What counts is the opened file below.
    struct stat st;
    if (::stat(name->constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    Fd fd(::open(name->constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return fd.release();
}
} // namespace

QString PrivateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {
    };
    if (!folder.startsWith('/') || ::lstat(folder.constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(folder);
}

QString StateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + u'/' + AppTitle;
}

bool MakePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray name = EncodeFileName(folder).value_or(QByteArray());
    return !name.isEmpty() && ::chmod(name.constData(), 0700) == 0;
}

namespace
{
// The file's stamp as it is now, hashed when `needsHash` says so for its status.
template <typename NeedsHash> FileStamp stampNow(const QString& path, NeedsHash needsHash)
{
    const std::optional<QByteArray> name = EncodeFileName(path);
    struct stat st;
    if (!name || ::stat(name->constData(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode) || !needsHash(statusStamp(st)))
        return statusStamp(st);
    const Fd fd(openRegular(path));
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
        return {};
    // Status before the bytes: a write meanwhile leaves a stamp that no longer matches.
    FileStamp stamp = statusStamp(st);
    stamp.hash = hashOfFile(fd.get());
    return stamp;
}
} // namespace

FileStamp StampFile(const QString& path)
{
    return stampNow(path, coarseTimes);
}

DiskChange CompareWithDisk(const FileStamp& stamp, const QString& path, FileStamp* now)
{
    const FileStamp found = stampNow(path, [&stamp](const FileStamp& status) {
        return coarseTimes(status) ||
               (sameButChangeTime(status, stamp) && !sameStatus(status, stamp));
    });
    if (now)
        *now = found;
    if (!found.known)
        return DiskChange::Gone;
    if (!stamp.known || !sameButChangeTime(found, stamp))
        return DiskChange::Changed;
    // The change time moved (a new mode, a link, or bytes rewritten and the modification time
    // put back), or the times are too coarse: the bytes decide.
    if ((sameStatus(found, stamp) && !coarseTimes(found)) ||
        (!stamp.hash.isEmpty() && found.hash == stamp.hash)) {
        if (now)
            now->hash = stamp.hash;
        return DiskChange::Same;
    }
    return DiskChange::Changed;
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

FileBytes ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const Fd fd(openRegular(path));
    if (!fd.isOpen())
        return {};

    // The stamp is the file's status before the read, so that a write during or after the
    // read is seen later; the read is made again while a write came between.
    constexpr int Tries = 4;
    for (int attempt = 1;; ++attempt) {
        struct stat before, after;
        if (::fstat(fd.get(), &before) != 0)
            return {};
        // One byte more than allowed tells a file that is too large, whatever its size said.
        QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd.get(), bytes.data() + got, size_t(bytes.size() - got), off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {}; // EAGAIN too: a regular file that would block is no page
            if (n == 0)
                break;
            got += n;
        }
        if (got > maxBytes)
            return {ReadStatus::TooLarge, {}, {}};
        bytes.truncate(got);
        if (::fstat(fd.get(), &after) != 0)
            return {};
        const bool steady = sameStatus(statusStamp(before), statusStamp(after));
        if (steady || attempt == Tries) {
            FileStamp stamp = stampOf(before, bytes);
            return {ReadStatus::Read, bytes, std::move(stamp)};
        }
    }
}

namespace
{

bool saveBytes(const QByteArray& name, QByteArrayView bytes, Outcome& out, QByteArray& written)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return out.fail();
        // A link, or a chain of links, to a missing file creates the file at its end and keeps
        // every link.
        written = endOfLinks(name);
        if (written.isEmpty())
            return out.fail();
        return createFile(written, bytes, out);
    }
    // Nothing but a regular file is ever opened for writing: a pipe or a device is no page.
    if (!S_ISREG(st.st_mode))
        return out.fail(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);

    // The file a link names, so that the rename replaces that file and not the link.
    char* real = ::realpath(name.constData(), nullptr);
    if (!real)
        return out.fail();
    written = QByteArray(real);
    std::free(real);

    const Fd fd(::open(written.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return out.fail();
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return out.fail(ENODEV);
    // No write permission bit: read-only for every user, root included.
    if ((st.st_mode & 0222) == 0)
        return out.fail(EACCES);

    if (st.st_nlink == 1 && !hasExtendedAttributes(fd.get())) {
        // The new file must come out as the old one was: same owner and group, no attributes
        // of its own (a default ACL of the folder would add some).
        OwnFile temp;
        struct stat made;
        if (createBeside(temp, written) && ::fstat(temp.fd(), &made) == 0 &&
            made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
            !hasExtendedAttributes(temp.fd()))
            return replaceByRename(temp, written, bytes, st.st_mode & 07777, out);
    }
    return writeInPlace(fd.get(), written, st, bytes, out);
}

} // namespace

bool SaveFileBytes(const QString& path, QByteArrayView bytes, SaveReport* report)
{
    const std::optional<QByteArray> name = EncodeFileName(path);
    Outcome out;
    QByteArray written;
    bool ok = false;
    if (!name || name->isEmpty())
        out.fail(ENOENT);
    else
        ok = saveBytes(*name, bytes, out, written);
    if (report) {
        report->error = ok ? SaveError::None : errorOf(out.error);
        report->keptBackup = out.keptBackup;
        report->backupFolder = ok ? QString() : out.backupFolder;
        report->stamp = ok && out.stamped ? stampOf(out.written, bytes) : FileStamp{};
    }
    return ok;
}

namespace
{

QByteArray readWhole(const QByteArray& name, qint64 limit = std::numeric_limits<qint64>::max())
{
    QFile file;
    if (!OpenRegularFile(file, DecodeFileName(name)))
        return {};
    return file.read(limit);
}

bool sameBytes(int a, int b)
{
    struct stat sa, sb;
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    char ba[65536], bb[65536];
    for (off_t offset = 0; offset < sa.st_size;) {
        const ssize_t na = ::pread(a, ba, sizeof ba, offset);
        const ssize_t nb = ::pread(b, bb, sizeof bb, offset);
        if (na <= 0 || na != nb || std::memcmp(ba, bb, size_t(na)) != 0)
            return false;
        offset += na;
    }
    return true;
}

// A new file of ours named after `base` in the folder, which says it holds a torn save.
int createTornCopy(const QByteArray& folder, const QByteArray& base, QByteArray& made)
{
    const QByteArray mark = QStringLiteral(".保存中断").toUtf8();
    for (int n = 1; n < 100; ++n) {
        const QByteArray number = n == 1 ? QByteArray() : '-' + QByteArray::number(n);
        const QByteArray name =
            fitName(base, NAME_MAX - mark.size() - number.size()) + mark + number;
        made = folder + '/' + name;
        const int fd =
            ::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

namespace
{

// The leftovers in one folder: `beside` for a page's folder, where only hidden backups of
// this user for a file in that very folder count.
void findBackupsIn(const QByteArray& folder, bool beside, QList<LeftoverBackup>& found)
{
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(folder.constData());
    if (!dir)
        return;
    QByteArrayList names;
    while (const dirent* entry = ::readdir(dir))
        names += QByteArray(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    const QByteArray mark = QByteArray(TempMark);
    for (const QByteArray& name : std::as_const(names)) {
        const QByteArray path = folder + '/' + name;
        if (!beside && name.endsWith(SidecarSuffix)) {
            // A path file whose removal failed once its backup was gone.
            struct stat st;
            const QByteArray backup = name.chopped(sizeof SidecarSuffix - 1) + BackupSuffix;
            if (!names.contains(backup) && ::lstat(path.constData(), &st) == 0 &&
                S_ISREG(st.st_mode))
                ::unlink(path.constData());
            continue;
        }
        if (!name.endsWith(BackupSuffix))
            continue;
        const qsizetype stem = name.size() - qsizetype(sizeof BackupSuffix - 1) - 6;
        if (beside && (!name.startsWith('.') || stem < mark.size() ||
                       name.mid(stem - mark.size(), mark.size()) != mark))
            continue;
        const QByteArray backup = path;
        const Fd fd(::open(backup.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        // Held by a save that is running now.
        if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            (beside && st.st_uid != ::geteuid()))
            continue;
        const QByteArray target = readWhole(sidecarOf(backup), PATH_MAX);
        if (beside) {
            // Nothing but what this program would have left there: a file of this folder, a
            // path file of this user.
            struct stat side;
            const QByteArray sidecar = sidecarOf(backup);
            char* real = ::realpath(folder.constData(), nullptr);
            const QByteArray here(real ? real : "");
            std::free(real);
            if (target.isEmpty() || folderOf(target) != here ||
                ::lstat(sidecar.constData(), &side) != 0 || side.st_uid != ::geteuid())
                continue;
        }
        if (target.isEmpty()) {
            // The copy was never finished: the save had not yet touched its file.
            ::unlink(sidecarOf(backup).constData());
            ::unlink(backup.constData());
            continue;
        }
        const Fd now(openRegular(DecodeFileName(target)));
        if (now.isOpen() && sameBytes(fd.get(), now.get())) {
            ::unlink(sidecarOf(backup).constData());
            ::unlink(backup.constData());
            continue;
        }
        found.append({DecodeFileName(target), DecodeFileName(backup)});
    }
}

} // namespace

QList<LeftoverBackup> FindLeftoverBackups(const QStringList& pageFolders)
{
    QList<LeftoverBackup> found;
    findBackupsIn(encodedOrEmpty(backupFolder()), false, found);
    QStringList seen;
    for (const QString& folder : pageFolders) {
        if (seen.contains(folder))
            continue;
        seen += folder;
        findBackupsIn(encodedOrEmpty(folder), true, found);
    }
    return found;
}

void DiscardBackup(const LeftoverBackup& leftover)
{
    const QByteArray backup = encodedOrEmpty(leftover.backup);
    if (backup.isEmpty())
        return;
    ::unlink(sidecarOf(backup).constData());
    ::unlink(backup.constData());
}

bool RestoreBackup(const LeftoverBackup& leftover, QString* tornCopy)
{
    const QByteArray backupName = encodedOrEmpty(leftover.backup);
    const QByteArray target = encodedOrEmpty(leftover.target);
    if (backupName.isEmpty() || target.isEmpty())
        return false;
    const Fd backup(::open(backupName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat old;
    if (!backup.isOpen() || ::flock(backup.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstat(backup.get(), &old) != 0)
        return false;

    Outcome out;
    char* real = ::realpath(target.constData(), nullptr);
    if (!real) {
        // The file is gone: it comes back whole.
        const QByteArray bytes = readWhole(backupName);
        if (qint64(bytes.size()) != old.st_size || !createFile(target, bytes, out))
            return false;
        DiscardBackup(leftover);
        return true;
    }
    const QByteArray file(real);
    std::free(real);
    const Fd fd(::open(file.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    // The torn bytes are kept, beside the file or else in the backup folder.
    QByteArray torn;
    Fd copy(createTornCopy(folderOf(file), baseNameOf(file), torn));
    if (!copy.isOpen())
        copy.reset(createTornCopy(folderOf(backupName), baseNameOf(file), torn));
    if (!copy.isOpen() || copyAll(fd.get(), copy.get()) != st.st_size || ::fsync(copy.get()) != 0) {
        if (copy.isOpen())
            ::unlink(torn.constData());
        return false;
    }
    syncFolder(torn);
    if (copyAll(backup.get(), fd.get()) != old.st_size || !setLength(fd.get(), old.st_size) ||
        ::fsync(fd.get()) != 0)
        return false;
    if (tornCopy)
        *tornCopy = DecodeFileName(torn);
    DiscardBackup(leftover);
    return true;
}

bool WritePrivateFile(const QString& path, QByteArrayView bytes)
{
    const QByteArray name = encodedOrEmpty(path);
    OwnFile temp;
    if (name.isEmpty() || !createBeside(temp, name))
        return false;
    // Not synced: the copy guards against the program ending, not the system.
    if (!writeAll(temp.fd(), bytes.data(), bytes.size(), 0) ||
        ::rename(temp.name().constData(), name.constData()) != 0)
        return false;
    temp.keep();
    return true;
}

} // namespace platform
