// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/SingleInstance.h"

#include "core/platform/Files.h"
#include "core/platform/Terminal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace
{

constexpr char Taken = 'K';

// Only a program of the same user may hand files over, or take them.
bool peerIsThisUser(QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

// Letters, digits and ".-_" only, so that the display names no other folder.
QString fileNamePart(QString text)
{
    for (QChar& c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    return text;
}

// Empty for a platform without a display of its own to share (offscreen, minimal): there,
// every program is alone.
QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        return display.isEmpty() ? QStringLiteral("wayland-0") : display;
    }
    if (platform == QLatin1String("xcb")) {
        // ":0" and ":0.0" are one display; the screen does not matter.
        QString display = qEnvironmentVariable("DISPLAY");
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        return display;
    }
    return {};
}

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance()
{
    stop();
}

void SingleInstance::stop()
{
    if (m_server) {
        m_server->close(); // removes the socket's file
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

QString SingleInstance::DefaultSocketPath()
{
    const QString display = displayName();
    if (display.isEmpty())
        return {};
    // Not Qt's fallback (runtime-<user> in the temporary folder), which another user can make
    // first: without a private runtime folder the program is alone.
    const QString folder = platform::PrivateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/quillmere-%1-%2").arg(::getuid()).arg(fileNamePart(display));
}

bool SingleInstance::takeLock()
{
    const QByteArray lockPath = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    // Not inherited: a browser started from the program must not keep the lock after it.
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return false;
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(m_lockFd);
    m_lockFd = -1;
    return false;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left there is a crashed program's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        platform::PrintToTerminal(stderr, QStringLiteral("quillmere: ") + m_socketPath +
                                              QStringLiteral(": ") + m_server->errorString() +
                                              QLatin1Char('\n'));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        switch (HandOverProgress(socket->peek(4), socket->bytesAvailable())) {
        case HandOverRead::More:
            return;
        case HandOverRead::Refused:
            socket->abort();
            return;
        case HandOverRead::Whole:
            break;
        }
        const std::optional<QStringList> files = DecodeHandOver(socket->readAll());
        if (!files) {
            socket->abort();
            return;
        }
        // Told before the files open: the later start must not wait for thousands of windows
        // (and give up and start a program of its own).
        socket->write(&Taken, 1);
        socket->flush();
        socket->disconnectFromServer();
        emit filesArrived(*files);
    });
}

SingleInstance::Role SingleInstance::start(const QStringList& files, bool newWindow)
{
    if (m_socketPath.isEmpty())
        return Role::Alone;
    if (takeLock())
        return listen() ? Role::Serving : Role::Alone;
    if (newWindow)
        return Role::Alone;
    // Another program holds the lock; it listens at once, but may not have started to.
    if (HandOverFiles(m_socketPath, files, 10000))
        return Role::HandedOff;
    // It may have ended meanwhile.
    if (takeLock())
        return listen() ? Role::Serving : Role::Alone;
    std::fprintf(stderr, "quillmere: the program already running does not answer; "
                         "starting another\n");
    return Role::Alone;
}

bool HandOverFiles(const QString& socketPath, const QStringList& files, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    if (!peerIsThisUser(socket))
        return false;
    socket.write(EncodeHandOver(files));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == Taken;
}
