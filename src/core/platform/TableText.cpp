// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/TableText.h"

#include "core/platform/Utf8.h"

namespace platform
{

namespace
{

// The bytes up to an unfinished UTF-8 sequence at their end: one that the next piece may
// finish. Nothing before it depends on what follows.
qsizetype finishedLength(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = n - 1; i >= 0 && i >= n - 3; --i) {
        const uchar b = uchar(bytes[i]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype needs = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return n - i < needs ? i : n;
    }
    return n;
}

bool hasNonAscii(QByteArrayView bytes)
{
    for (const char b : bytes) {
        if (uchar(b) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

QString TableTextDecoder::decode(QByteArrayView piece)
{
    if (m_state == State::Cp932)
        return m_cp932.decode(piece);
    if (m_state == State::Misread || piece.isEmpty())
        return {};
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined = m_held + piece.toByteArray();
        m_held.clear();
        piece = joined;
    }
    if (m_state == State::Start) {
        // The mark may come in more than one piece.
        if (piece.size() < Utf8Bom.size() && Utf8Bom.startsWith(piece)) {
            m_held = piece.toByteArray();
            return {};
        }
        m_state = State::MaybeUtf8;
        if (piece.startsWith(Utf8Bom)) {
            m_state = State::Utf8;
            piece = piece.sliced(Utf8Bom.size());
        }
    }
    return decodeHeld(piece);
}

QString TableTextDecoder::decodeHeld(QByteArrayView bytes)
{
    const qsizetype finished = finishedLength(bytes);
    const QByteArrayView whole = bytes.first(finished);
    if (m_state == State::MaybeUtf8 && !whole.isValidUtf8())
        return fallBack(bytes);
    m_held = bytes.sliced(finished).toByteArray();
    if (m_state == State::MaybeUtf8 && !m_gaveNonAscii)
        m_gaveNonAscii = hasNonAscii(whole);
    return DecodeUtf8(whole);
}

QString TableTextDecoder::fallBack(QByteArrayView bytes)
{
    if (m_gaveNonAscii) {
        m_state = State::Misread;
        return {};
    }
    // Only ASCII so far, which reads the same in code page 932.
    m_state = State::Cp932;
    return m_cp932.decode(bytes);
}

QString TableTextDecoder::finish()
{
    const QByteArray held = std::exchange(m_held, {});
    switch (m_state) {
    case State::Start: // shorter than the mark: not the mark
    case State::MaybeUtf8:
        // What is held is an unfinished sequence: the bytes are no UTF-8.
        if (held.isEmpty())
            return {};
        m_state = State::MaybeUtf8;
        return fallBack(held) + (m_state == State::Cp932 ? m_cp932.finish() : QString());
    case State::Utf8:
        return DecodeUtf8(held);
    case State::Cp932:
        return m_cp932.finish();
    case State::Misread:
        break;
    }
    return {};
}

QByteArray EncodeTableText(QStringView text)
{
    QByteArray bytes = EncodeCp932(text);
    if (DetectTextEncoding(bytes) == PageEncoding::Cp932 && DecodeCp932(bytes) == text)
        return bytes;
    return Utf8Bom.toByteArray() + EncodeUtf8(text);
}

} // namespace platform
