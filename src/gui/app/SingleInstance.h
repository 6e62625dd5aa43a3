// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/HandOver.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One program per user and display. The first start holds a lock (released by the system
// however the program ends) and listens on a local socket; a later start hands its files
// over that socket and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        HandedOff, // another program took the files: end now
        Serving,   // this is the program that others hand their files to
        Alone,     // no hand-over either way (--new-window beside another, or no socket)
    };

    // socketPath: the socket's full path; the lock file is beside it. Empty: always alone.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // With newWindow, the files are never handed over: the program serves only when no other
    // program does.
    Role start(const QStringList& files, bool newWindow);
    // No more hand-overs: the socket and the lock go, so that a start while this program is
    // ending becomes the program others hand their files to.
    void stop();

    // The socket's path for this user and display, in the user's runtime folder; empty on a
    // platform without a shared display (offscreen).
    static QString DefaultSocketPath();

signals:
    // Absolute paths handed over by a later start, in its order; empty when it named none.
    void filesArrived(const QStringList& files);

private:
    bool takeLock();
    bool listen();
    void serve(QLocalSocket* socket);

    QString m_socketPath;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

// The client half: true once the program listening on socketPath has taken the files. Blocks
// for at most timeoutMs.
bool HandOverFiles(const QString& socketPath, const QStringList& files, int timeoutMs);
