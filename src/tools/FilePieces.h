// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Cp932.h"

#include <QString>

class QIODevice;

namespace tools
{

// A file's text in pieces decoded from code page 932, read only as far as someone asks: the
// source of a ValueReader over a file that may be long.
class FilePieces
{
public:
    explicit FilePieces(QIODevice& device) : m_device(device) {}

    // The next piece; empty at the end of the file or when reading failed.
    QString next();
    bool failed() const { return m_failed; }

private:
    QIODevice& m_device;
    platform::Cp932Decoder m_decoder;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace tools
