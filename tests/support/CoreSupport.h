// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What tests of the core library share; no widgets.

#include <QByteArray>
#include <QString>

class QProcess;

// A file's whole contents written or read; "(cannot read)" for a file that cannot be read.
bool writeFileBytes(const QString& path, const QByteArray& bytes);
QByteArray readFileBytes(const QString& path);

// Text in another encoding ("CP932", "EUC-JP"), converted by glibc's iconv rather than by the
// code under test; empty when a character does not convert.
QByteArray iconvFromUtf8(const char* encoding, const QString& text);
QByteArray cp932Of(const char* utf8);
QByteArray eucJpOf(const char* utf8);

// Starts the saver program on path under strace with one fault injected ("ftruncate:error=EIO",
// "fsync:signal=KILL"); the caller writes the new bytes to it and waits for it.
void startSaverWithFault(QProcess& saver, const QString& saverProgram, const QString& inject,
                         const QString& path);

// A small file system of its own (tmpfs) mounted on a folder, to make that folder full or
// read-only for real; needs the right to mount (root). Unmounted when it goes.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool isMounted() const { return m_mounted; }
    // Fills every free block with a file of its own; emptied again by makeRoom.
    bool fill();
    void makeRoom();
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    bool m_mounted = false;
};
