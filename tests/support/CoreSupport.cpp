// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CoreSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <iconv.h>

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker text keeps a failed read apart from an empty file when a test compares bytes.
QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// Converts the whole text in one iconv call. An empty text gives an empty result too, so callers
// cannot tell it from a failure by the result alone.
QByteArray iconvFromUtf8(const char* encoding, const QString& text)
{
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray in = text.toUtf8();
    // Four bytes for each UTF-8 byte leave room for the encodings used here, and the extra four
    // keep the buffer from being empty. One kana of 3 bytes gets 16 and needs 2 in CP932.
    QByteArray out(in.size() * 4 + 4, Qt::Uninitialized);
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // iconv moves both pointers and counts down what is left; input left over counts as failure,
    // like an error.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok)
        return {};
    // outPtr now stands just after the last byte written, so its distance from the start is the
    // length: 2 for that kana.
    out.truncate(outPtr - out.data());
    return out;
}

QByteArray cp932Of(const char* utf8)
{
    return iconvFromUtf8("CP932", QString::fromUtf8(utf8));
}

QByteArray eucJpOf(const char* utf8)
{
    return iconvFromUtf8("EUC-JP", QString::fromUtf8(utf8));
}

void startSaverWithFault(QProcess& saver, const QString& saverProgram, const QString& inject,
                         const QString& path)
{
    // The leak checker of a sanitizer build cannot work under ptrace and would fail the saver.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept and this one goes last: "a=1" becomes "a=1:detect_leaks=0".
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? asan : asan + u':') + QStringLiteral("detect_leaks=0"));
    saver.setProcessEnvironment(env);
    // strace follows child processes (-f) and its log is thrown away. This returns without waiting
    // for the start, so a missing strace shows only when the caller waits on saver.
    saver.start(QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("-e"), QStringLiteral("inject=") + inject, saverProgram, path});
}

namespace
{
// True only when mount started, ended by itself within waitForFinished's default time and returned
// 0.
bool runMount(const QStringList& arguments)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
    return mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit &&
           mount.exitCode() == 0;
}
} // namespace

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : m_folder(folder)
{
    m_mounted = runMount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                          QStringLiteral("size=%1k,mode=0700").arg(kilobytes),
                          QStringLiteral("tmpfs"), folder});
}

SmallDisk::~SmallDisk()
{
    // After a failed mount the folder is an ordinary one, and there is nothing to unmount.
    if (!m_mounted)
        return;
    QProcess umount;
    // Lazy (-l): the folder is detached even while a file on it is still open.
    umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    umount.waitForFinished();
}

bool SmallDisk::fill()
{
    QFile filler(m_folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(4096, 'f');
    // Flushing after each block brings a full disk to light here; otherwise the bytes could wait
    // in QFile's buffer and write() would still succeed.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block too.
    while (filler.write("f", 1) == 1 && filler.flush()) {
    }
    return true;
}

void SmallDisk::makeRoom()
{
    QFile::remove(m_folder + QStringLiteral("/.filler"));
}

// Remounts in place, so the files stay. The disk must be writable again before makeRoom can remove
// the filler.
bool SmallDisk::setReadOnly(bool readOnly)
{
    return runMount({QStringLiteral("-o"),
                     readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                     m_folder});
}
