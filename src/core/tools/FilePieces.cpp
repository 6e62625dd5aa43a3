// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/FilePieces.h"

#include <QIODevice>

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
        m_done = m_decoder.misread();
    }
    return {};
}

bool FilePieces::startAgain()
{
    if (!m_decoder.misread())
        return false;
    m_decoder = platform::TableTextDecoder(platform::TableTextDecoder::Cp932);
    m_done = false;
    m_failed = !m_device.seek(0);
    return true;
}

} // namespace tools
