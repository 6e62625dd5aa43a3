// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"

#include <QString>

#include <functional>
#include <optional>

namespace tools
{

// How a value ended; the comma or line end itself is consumed with the value.
enum class ValueEnd { Comma, LineEnd, EndOfText };

struct Value {
    QString text;
    ValueEnd end = ValueEnd::EndOfText;
    bool operator==(const Value&) const = default;
};

// Reads comma-separated values one at a time, without counting lines or values per line:
// - spaces before a value are skipped;
// - a value that begins with a double quote runs to the next lone double quote; commas and
//   line ends in between belong to it, and a doubled quote inside stands for one quote. What
//   follows the closing quote up to the next comma or line end is dropped. Without a closing
//   quote the value runs to the end of the text;
// - any other value runs to the next comma or line end, spaces at its end included;
// - CR LF, a lone CR and a lone LF are each one line end; a line end directly after a comma or
//   at the start of a line gives one empty value.
// The text comes whole or in pieces from a source, so a long file need not be held at once.
// No value may be longer than MaxValueLength: a table cell goes into a page, and no page that
// opens holds more. Past it reading stops, so one endless value takes no more memory.
constexpr qsizetype MaxValueLength = documents::MaxDocumentBytes;

class ValueReader
{
public:
    // The next piece of the text; an empty piece means the text has ended.
    using Source = std::function<QString()>;

    explicit ValueReader(QString text);
    explicit ValueReader(Source source);

    // The next value, or nothing when no character is left or the value is too long.
    std::optional<Value> next();
    // True once a value was longer than MaxValueLength; nothing more is read then.
    bool tooLong() const { return m_tooLong; }
    // True when no character is left.
    bool atEnd();

private:
    // Makes at least `count` characters available after the read position when the text has
    // them; false when it has fewer.
    bool ensure(qsizetype count);
    char16_t at(qsizetype offset) const;
    // Consumes a line end at the read position, if there is one.
    bool takeLineEnd();
    ValueEnd endAfterValue();
    // Adds a run to the value; false, and reading ends, when that makes it too long.
    bool append(Value& value, qsizetype run);

    QString m_buffer;
    qsizetype m_pos = 0;
    Source m_source;
    bool m_tooLong = false;
};

} // namespace tools
