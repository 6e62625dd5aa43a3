// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/Cp932.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform
{

// Decodes a table file (a CSV file, a grid file) that comes in pieces, by the rule of
// DetectTextEncoding and without holding the file: a byte-order mark at the start means UTF-8
// and is no text; without it the bytes are UTF-8 for as long as they are valid UTF-8, and code
// page 932 from the first piece that is not. ASCII reads the same either way; but when that
// piece comes after text that was read as UTF-8 and was not ASCII, that text was wrong:
// misread() then says so, and the file must be read again from its start with
// TableTextDecoder(Cp932).
class TableTextDecoder
{
public:
    enum Start { Detect, Cp932 };
    explicit TableTextDecoder(Start start = Detect)
        : m_state(start == Cp932 ? State::Cp932 : State::Start)
    {
    }

    QString decode(QByteArrayView piece);
    // What is still held at the end of the bytes, if anything.
    QString finish();
    bool misread() const { return m_state == State::Misread; }

private:
    enum class State { Start, MaybeUtf8, Utf8, Cp932, Misread };
    QString decodeHeld(QByteArrayView bytes);
    QString fallBack(QByteArrayView bytes);

    State m_state;
    QByteArray m_held; // a start that may be the byte-order mark, or an unfinished sequence
    bool m_gaveNonAscii = false;
    Cp932Decoder m_cp932;
};

// A table file's bytes: code page 932 when they read back as exactly the text, as a file of
// that code page; otherwise UTF-8 with the byte-order mark, so that every character comes back.
QByteArray EncodeTableText(QStringView text);

} // namespace platform
