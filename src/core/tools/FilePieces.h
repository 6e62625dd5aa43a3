// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/TableText.h"
#include "core/tools/ValueReader.h"

#include <QString>

#include <optional>
#include <type_traits>

class QIODevice;

namespace tools
{

// A file's text in pieces, decoded as a table file (UTF-8 or code page 932, see
// TableTextDecoder), read only as far as someone asks: the source of a ValueReader over a file
// that may be long.
class FilePieces
{
public:
    explicit FilePieces(QIODevice& device) : m_device(device) {}

    // The next piece; empty at the end of the file or when reading failed.
    QString next();
    bool failed() const { return m_failed; }

    // When the file proved not to be UTF-8 after some of it was given as UTF-8: goes back to
    // its start, to be read again as code page 932, and says so.
    bool startAgain();

private:
    QIODevice& m_device;
    platform::TableTextDecoder m_decoder;
    bool m_done = false;
    bool m_failed = false;
};

// `read` run on the values of the file's text; run once more from the start of the file when
// the first reading took it wrongly for UTF-8. Nothing when reading the file failed or a value
// was longer than any value may be.
template <typename Read>
auto ReadFileValues(QIODevice& device, Read read)
    -> std::optional<std::invoke_result_t<Read&, ValueReader&>>
{
    FilePieces pieces(device);
    for (;;) {
        ValueReader reader([&pieces] { return pieces.next(); });
        auto result = read(reader);
        if (pieces.failed() || reader.tooLong())
            return std::nullopt;
        if (!pieces.startAgain())
            return result;
    }
}

} // namespace tools
