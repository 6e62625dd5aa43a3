// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

// The message a later start sends to the program already running: a length, then the paths.

// Far more than any command line holds (the kernel's limit is 2 MB).
constexpr quint32 MaxHandOver = 16u << 20;

QByteArray EncodeHandOver(const QStringList& files);
// Decodes one whole message (its length included); nothing when it is not one.
std::optional<QStringList> DecodeHandOver(const QByteArray& message);

// What the bytes received so far on a connection call for.
enum class HandOverRead {
    More,    // wait for more bytes
    Whole,   // exactly one message has come: decode it
    Refused, // a length past the limit, or more bytes than the length says: drop the connection
};
// head: the first bytes received (at most four are looked at); received: how many came in all.
HandOverRead HandOverProgress(QByteArrayView head, qint64 received);
