#include "tools/FilePieces.h"

#include <QFile>
#include <QIODevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools
{

namespace
{
constexpr qint64 PieceBytes = 64 * 1024;
}

QString FilePieces::next()
{
    // A piece of bytes can decode to nothing (one lead byte): read on until text comes.
    while (!m_done) {
        const QByteArray bytes = m_device.read(PieceBytes);
        if (bytes.isEmpty()) {
            m_done = true;
            // read() gives an empty array at the end of the file and on an error alike.
            m_failed = !m_device.atEnd();
            return m_failed ? QString() : m_decoder.finish();
        }
        QString text = m_decoder.decode(bytes);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace tools
