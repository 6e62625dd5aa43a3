// SPDX-License-Identifier: GPL-3.0-or-later
// The message a later start hands its files over in, read by the program already running, on
// any bytes arriving in any pieces: only a message the sender writes is taken, and it is
// taken as the files it names; the reader never waits for more than one message can hold; a
// message arriving in pieces is taken once, when its last byte has come, as the same files.
#include "core/app/HandOver.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void fail(const char* what, QByteArrayView bytes)
{
    std::fprintf(stderr, "%s: %s\n", what, bytes.toByteArray().toHex(' ').constData());
    std::abort();
}

struct Outcome {
    HandOverRead read = HandOverRead::More; // More: the bytes ended first
    qsizetype taken = 0;                    // bytes in the buffer when it was taken or refused
};

// Reads bytes as the server does: after each piece, what the bytes received so far call for.
Outcome readInPieces(QByteArrayView bytes, unsigned seed)
{
    QByteArray received;
    for (qsizetype at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype piece = std::min<qsizetype>(bytes.size() - at, 1 + (seed >> 16) % 16);
        received += bytes.sliced(at, piece);
        at += piece;
        const HandOverRead read = HandOverProgress(
            received.first(std::min<qsizetype>(4, received.size())), received.size());
        if (read == HandOverRead::More && received.size() > 4 + qint64(MaxHandOver))
            fail("the reader waits for more than a message may hold", bytes);
        if (read != HandOverRead::More)
            return {read, received.size()};
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned seed = data[0] | 1u;
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));

    // Only what the sender writes is taken.
    const std::optional<QStringList> decoded = DecodeHandOver(bytes.toByteArray());
    if (decoded && EncodeHandOver(*decoded) != bytes)
        fail("a message the sender would not write was taken", bytes);

    // Read in pieces: a message taken is the bytes up to the end its length gives, and it is
    // taken as a whole read would take it; the whole bytes, taken whole, are taken in pieces.
    const Outcome outcome = readInPieces(bytes, seed);
    if (outcome.read == HandOverRead::Whole) {
        const QByteArray message = bytes.first(outcome.taken).toByteArray();
        if (HandOverProgress(message, message.size()) != HandOverRead::Whole)
            fail("bytes taken that are not one message", bytes);
    }
    if (HandOverProgress(bytes.first(std::min<qsizetype>(4, bytes.size())), bytes.size()) ==
            HandOverRead::Whole &&
        !(outcome.read == HandOverRead::Whole && outcome.taken == bytes.size()))
        fail("a message read in pieces was not taken whole", bytes);

    // Files made of the bytes (UTF-16 units, names split at U+0000) go over as they are.
    QString units;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        units += QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8));
    const QStringList files = units.isEmpty() ? QStringList() : units.split(QChar(u'\0'));
    const QByteArray message = EncodeHandOver(files);
    const Outcome sent = readInPieces(message, seed);
    if (sent.read != HandOverRead::Whole || sent.taken != message.size() ||
        DecodeHandOver(message) != files)
        fail("files handed over did not arrive as they were", bytes);
    return 0;
}
