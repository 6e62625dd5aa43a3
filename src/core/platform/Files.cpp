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

// A file of ours that goes away unless it is kept.
class OwnFile
{
public:
    OwnFile() = default;
    ~OwnFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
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

private:
    Fd fd_;
    QByteArray m_name;
};

// errno as it was at the first failure, before any clean-up could change it.
struct Outcome {
    int error = 0;
    QString keptBackup;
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

bool hasExtendedAttributes(int fd)
{
    return ::flistxattr(fd, nullptr, 0) > 0;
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

bool isOurTemporaryName(const char* name)
{
    const qsizetype length = qsizetype(std::strlen(name));
    const qsizetype mark = sizeof TempMark - 1;
    if (length < TempExtra + 1 || name[0] != '.' ||
        std::memcmp(name + length - 6 - mark, TempMark, size_t(mark)) != 0)
        return false;
    for (qsizetype i = length - 6; i < length; ++i) {
        if (!std::isalnum(uchar(name[i])))
            return false;
    }
    return true;
}

// Temporaries of ours that a crash left in the folder: regular files of this user that no
// running save holds locked.
void removeStaleTemporaries(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOurTemporaryName(entry->d_name))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const Fd fd(::openat(dirFd, entry->d_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
            opened.st_dev != st.st_dev)
            continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A hidden file beside the target, to be renamed over it; locked while it lives, so that
// another save's clean-up leaves it alone.
bool createBeside(OwnFile& file, const QByteArray& target)
{
    const QByteArray folder = folderOf(target);
    removeStaleTemporaries(folder);
    const QByteArray base = fitName(baseNameOf(target), NAME_MAX - TempExtra);
    if (!file.create(folder + "/." + base + TempMark + "XXXXXX"))
        return false;
    ::flock(file.fd(), LOCK_EX);
    return true;
}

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

// Writes a new file beside the target and renames it over the target.
bool replaceByRename(OwnFile& temp, const QByteArray& target, QByteArrayView bytes, mode_t mode,
                     Outcome& out)
{
    // The mode is set after writing: a write by a non-root owner clears a setuid bit. The file
    // stays open, and locked, until it has its final name.
    if (!writeAll(temp.fd(), bytes.data(), bytes.size(), 0) || ::fchmod(temp.fd(), mode) != 0 ||
        ::fsync(temp.fd()) != 0 || ::rename(temp.name().constData(), target.constData()) != 0)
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

// Makes a private folder of the program's state, with its parents.
bool makePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray name = encodedOrEmpty(folder);
    return !name.isEmpty() && ::chmod(name.constData(), 0700) == 0;
}

constexpr char BackupSuffix[] = ".bak";
constexpr char SidecarSuffix[] = ".path";

QByteArray sidecarOf(const QByteArray& backup)
{
    return backup.chopped(sizeof BackupSuffix - 1) + SidecarSuffix;
}

// A full copy of a file's old bytes in the backup folder, named after the file, with the
// file's full path in a small file beside it. The path file is written only once the copy is
// whole and on disk: a backup without one is no backup. Locked while the save runs.
class Backup
{
public:
    ~Backup()
    {
        if (m_keep || m_name.isEmpty())
            return;
        ::unlink(sidecarOf(m_name).constData());
        ::unlink(m_name.constData());
    }

    bool create(const QByteArray& target)
    {
        const QString folder = backupFolder();
        const QByteArray encoded = encodedOrEmpty(folder);
        if (!makePrivateFolder(folder) || encoded.isEmpty())
            return false;
        const qsizetype suffix = std::max(sizeof BackupSuffix, sizeof SidecarSuffix) - 1;
        const QByteArray base = fitName(baseNameOf(target), NAME_MAX - 7 - suffix);
        QByteArray pattern = encoded + '/' + base + ".XXXXXX" + BackupSuffix;
        const int fd = ::mkostemps(pattern.data(), sizeof BackupSuffix - 1, O_CLOEXEC);
        if (fd < 0)
            return false;
        m_fd.reset(fd);
        m_name = pattern;
        ::flock(fd, LOCK_EX);
        return true;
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
    if (!backup.create(target))
        return out.fail();
    if (copyAll(fd, backup.fd()) != old.st_size || ::fsync(backup.fd()) != 0 ||
        !backup.commit(target))
        return out.fail();

    const mode_t mode = old.st_mode & 07777;
    auto keepMode = [&] {
        struct stat now;
        if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    };
    if (writeAll(fd, bytes.data(), bytes.size(), 0) && setLength(fd, bytes.size()) &&
        ::fsync(fd) == 0) {
        keepMode();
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

QByteArray hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A stamp from the status of an open file, with the hash of its bytes when its times are
// whole seconds: of `bytes` when they are the file's, else read from it.
FileStamp stampOf(const struct stat& st, int fd, std::optional<QByteArrayView> bytes)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    if (stamp.nanoseconds != 0)
        return stamp;
    if (bytes) {
        stamp.hash = hashOf(*bytes);
    } else if (fd >= 0) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        char buffer[65536];
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            hash.addData(QByteArrayView(buffer, n));
            offset += n;
        }
        stamp.hash = hash.result();
    }
    return stamp;
}

} // namespace

std::optional<QByteArray> EncodeFileName(const QString& name)
{
    if (name.contains(QChar(u'\0')) || !name.isValidUtf16())
        return std::nullopt;
    return name.toUtf8();
}

QString DecodeFileName(QByteArrayView name)
{
    return DecodeUtf8(name);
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

QString StateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + u'/' + AppTitle;
}

FileStamp StampFile(const QString& path)
{
    const std::optional<QByteArray> name = EncodeFileName(path);
    struct stat st;
    if (!name || ::stat(name->constData(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode) || st.st_mtim.tv_nsec != 0)
        return stampOf(st, -1, std::nullopt);
    const Fd fd(openRegular(path));
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
        return {};
    return stampOf(st, fd.get(), std::nullopt);
}

DiskChange CompareWithDisk(const FileStamp& stamp, const QString& path)
{
    const FileStamp now = StampFile(path);
    if (!now.known)
        return DiskChange::Gone;
    return stamp.known && now == stamp ? DiskChange::Same : DiskChange::Changed;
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

    // One byte more than allowed tells a file that is too large, whatever its size said.
    QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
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
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return {};
    FileStamp stamp = stampOf(st, -1, QByteArrayView(bytes));
    return {ReadStatus::Read, bytes, std::move(stamp)};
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
        report->stamp = {};
        struct stat st;
        if (ok && ::stat(written.constData(), &st) == 0)
            report->stamp = stampOf(st, -1, bytes);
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

QList<LeftoverBackup> FindLeftoverBackups()
{
    QList<LeftoverBackup> found;
    const QByteArray folder = encodedOrEmpty(backupFolder());
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(folder.constData());
    if (!dir)
        return found;
    QByteArrayList names;
    while (const dirent* entry = ::readdir(dir))
        names += QByteArray(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : std::as_const(names)) {
        if (!name.endsWith(BackupSuffix))
            continue;
        const QByteArray backup = folder + '/' + name;
        const Fd fd(::open(backup.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Held by a save that is running now.
        if (!fd.isOpen() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        const QByteArray target = readWhole(sidecarOf(backup), PATH_MAX);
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
