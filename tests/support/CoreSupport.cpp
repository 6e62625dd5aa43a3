// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CoreSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <iconv.h>

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

QByteArray iconvFromUtf8(const char* encoding, const QString& text)
{
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 4 + 4, Qt::Uninitialized);
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok)
        return {};
    out.truncate(outPtr - out.data());
    return out;
}

void startSaverWithFault(QProcess& saver, const QString& saverProgram, const QString& inject,
                         const QString& path)
{
    // The leak checker of a sanitizer build cannot work under ptrace and would fail the saver.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? asan : asan + u':') + QStringLiteral("detect_leaks=0"));
    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("-e"), QStringLiteral("inject=") + inject, saverProgram, path});
}
