// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/HandOver.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace
{

constexpr char Magic[] = "QMOPEN1";

} // namespace

QByteArray EncodeHandOver(const QStringList& files)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.writeRawData(Magic, sizeof Magic);
    out << quint32(files.size());
    // UTF-16 as it is: a name kept with bad bytes arrives as the same (unopenable) name.
    for (const QString& file : files) {
        out << quint32(file.size());
        for (const QChar c : file)
            out << quint16(c.unicode());
    }
    QByteArray message;
    QDataStream head(&message, QIODevice::WriteOnly);
    head << quint32(body.size());
    return message + body;
}

std::optional<QStringList> DecodeHandOver(const QByteArray& message)
{
    QDataStream in(message);
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok || length > MaxHandOver ||
        message.size() != 4 + qint64(length))
        return std::nullopt;
    char magic[sizeof Magic] = {};
    if (in.readRawData(magic, sizeof magic) != int(sizeof magic) ||
        std::memcmp(magic, Magic, sizeof Magic) != 0)
        return std::nullopt;
    quint32 count = 0;
    in >> count;
    QStringList files;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint32 units = 0;
        in >> units;
        // Checked against what is left before anything is made of that size.
        if (in.status() != QDataStream::Ok || units > (message.size() - in.device()->pos()) / 2)
            return std::nullopt;
        QString file(qsizetype(units), Qt::Uninitialized);
        for (QChar& c : file) {
            quint16 unit = 0;
            in >> unit;
            c = QChar(unit);
        }
        files << file;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return files;
}

HandOverRead HandOverProgress(QByteArrayView head, qint64 received)
{
    if (head.size() < 4)
        return HandOverRead::More;
    quint32 length = 0;
    QDataStream(head.first(4).toByteArray()) >> length;
    if (length > MaxHandOver || received > 4 + qint64(length))
        return HandOverRead::Refused;
    return received < 4 + qint64(length) ? HandOverRead::More : HandOverRead::Whole;
}
