// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"

#include "platform/AppTitle.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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

bool writeAll(int fd, const char* data, qint64 size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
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

// A hidden file beside the target, to be renamed over it or to hold a backup copy.
bool createBeside(OwnFile& file, const QByteArray& target)
{
    return file.create(folderOf(target) + "/." + baseNameOf(target) + ".XXXXXX");
}

// The user's cache folder, for a backup copy when the target's folder takes no new file.
bool createInCache(OwnFile& file)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QLatin1Char('/') + AppTitle;
    if (!QDir().mkpath(folder))
        return false;
    const std::optional<QByteArray> name = EncodeFileName(folder);
    return name && file.create(*name + "/backup.XXXXXX");
}

void syncFolder(const QByteArray& path)
{
    const Fd folder(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Writes a new file beside the target and renames it over the target.
bool replaceByRename(OwnFile& temp, const QByteArray& target, QByteArrayView bytes, mode_t mode)
{
    // The mode is set after writing: a write by a non-root owner clears a setuid bit.
    if (!writeAll(temp.fd(), bytes.data(), bytes.size(), 0) || ::fchmod(temp.fd(), mode) != 0 ||
        ::fsync(temp.fd()) != 0 || !temp.close() ||
        ::rename(temp.name().constData(), target.constData()) != 0)
        return false;
    temp.keep();
    syncFolder(target);
    return true;
}

// Puts the bytes into the open file itself, after a full copy of its old bytes that puts them
// back when anything fails.
bool writeInPlace(int fd, const QByteArray& target, const struct stat& old, QByteArrayView bytes)
{
    OwnFile backup;
    if (!createBeside(backup, target) && !createInCache(backup))
        return false;
    if (copyAll(fd, backup.fd()) != old.st_size || ::fsync(backup.fd()) != 0)
        return false;

    const mode_t mode = old.st_mode & 07777;
    auto keepMode = [&] {
        struct stat now;
        if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    };
    if (writeAll(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, bytes.size()) == 0 &&
        ::fsync(fd) == 0) {
        keepMode();
        return true;
    }
    // The old bytes go back into the blocks they had, so a full disk takes them again.
    const bool restored = copyAll(backup.fd(), fd) == old.st_size &&
                          ::ftruncate(fd, old.st_size) == 0 && ::fsync(fd) == 0;
    keepMode();
    if (!restored)
        backup.keep(); // the only whole copy left
    return false;
}

bool createFile(const QByteArray& target, QByteArrayView bytes)
{
    OwnFile temp;
    return createBeside(temp, target) &&
           replaceByRename(temp, target, bytes, 0666 & ~currentUmask());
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
// The file at path opened for reading when it is a regular file, or -1; opening never blocks.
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
    // Non-blocking, so that a pipe put in its place cannot stop the open.
    Fd fd(::open(name->constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return fd.release();
}
} // namespace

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
            return {};
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return {ReadStatus::TooLarge, {}};
    bytes.truncate(got);
    return {ReadStatus::Read, bytes};
}

bool SaveFileBytes(const QString& path, QByteArrayView bytes)
{
    const std::optional<QByteArray> name = EncodeFileName(path);
    if (!name || name->isEmpty())
        return false;
    struct stat st;
    if (::stat(name->constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        // A link to a missing file creates the file it names.
        const QFileInfo link(path);
        if (link.isSymLink()) {
            const std::optional<QByteArray> target = EncodeFileName(link.symLinkTarget());
            return target && createFile(*target, bytes);
        }
        return createFile(*name, bytes);
    }
    // Nothing but a regular file is ever opened for writing: a pipe or a device is no page.
    if (!S_ISREG(st.st_mode))
        return false;

    // The file a link names, so that the rename replaces that file and not the link.
    char* real = ::realpath(name->constData(), nullptr);
    if (!real)
        return false;
    const QByteArray target(real);
    std::free(real);

    const Fd fd(::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // No write permission bit: read-only for every user, root included.
    if ((st.st_mode & 0222) == 0)
        return false;

    if (st.st_nlink == 1 && !hasExtendedAttributes(fd.get())) {
        // The new file must come out as the old one was: same owner and group, no attributes
        // of its own (a default ACL of the folder would add some).
        OwnFile temp;
        struct stat made;
        if (createBeside(temp, target) && ::fstat(temp.fd(), &made) == 0 &&
            made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
            !hasExtendedAttributes(temp.fd()))
            return replaceByRename(temp, target, bytes, st.st_mode & 07777);
    }
    return writeInPlace(fd.get(), target, st, bytes);
}

} // namespace platform
