// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/ValueReader.h"

namespace tools
{

namespace
{
bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}
} // namespace

ValueReader::ValueReader(QString text) : m_buffer(std::move(text)) {}

ValueReader::ValueReader(Source source) : m_source(std::move(source)) {}

bool ValueReader::ensure(qsizetype count)
{
    while (m_buffer.size() - m_pos < count) {
        if (!m_source)
            return false;
        QString piece = m_source();
        if (piece.isEmpty()) {
            m_source = nullptr;
            return false;
        }
        // Only what is still unread is kept.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        m_buffer += piece;
    }
    return true;
}

char16_t ValueReader::at(qsizetype offset) const
{
    return m_buffer.at(m_pos + offset).unicode();
}

bool ValueReader::atEnd()
{
    return !ensure(1);
}

bool ValueReader::takeLineEnd()
{
    if (!ensure(1) || !isLineEnd(at(0)))
        return false;
    const bool crlf = at(0) == u'\r' && ensure(2) && at(1) == u'\n';
    m_pos += crlf ? 2 : 1;
    return true;
}

ValueEnd ValueReader::endAfterValue()
{
    if (!ensure(1))
        return ValueEnd::EndOfText;
    if (at(0) == u',') {
        ++m_pos;
        return ValueEnd::Comma;
    }
    takeLineEnd();
    return ValueEnd::LineEnd;
}

bool ValueReader::append(Value& value, qsizetype run)
{
    if (value.text.size() + run > MaxValueLength) {
        m_tooLong = true;
        m_source = nullptr;
        m_buffer.clear();
        m_pos = 0;
        return false;
    }
    value.text += QStringView(m_buffer).mid(m_pos, run);
    m_pos += run;
    return true;
}

std::optional<Value> ValueReader::next()
{
    if (m_tooLong || !ensure(1))
        return std::nullopt;
    while (ensure(1) && at(0) == u' ')
        ++m_pos;

    Value value;
    if (ensure(1) && at(0) == u'"') {
        ++m_pos;
        for (;;) {
            // A run of ordinary characters at a time.
            qsizetype run = 0;
            while (m_pos + run < m_buffer.size() && at(run) != u'"')
                ++run;
            if (!append(value, run))
                return std::nullopt;
            if (!ensure(1)) {
                value.end = ValueEnd::EndOfText; // no closing quote
                return value;
            }
            if (m_pos < m_buffer.size() && at(0) == u'"') {
                if (ensure(2) && at(1) == u'"') {
                    ++m_pos; // the first of the two stands for nothing
                    if (!append(value, 1))
                        return std::nullopt;
                    continue;
                }
                ++m_pos; // the closing quote
                break;
            }
        }
        // What stands between the closing quote and the separator is not part of the value.
        while (ensure(1) && at(0) != u',' && !isLineEnd(at(0)))
            ++m_pos;
        value.end = endAfterValue();
        return value;
    }

    for (;;) {
        qsizetype run = 0;
        while (m_pos + run < m_buffer.size() && at(run) != u',' && !isLineEnd(at(run)))
            ++run;
        if (!append(value, run))
            return std::nullopt;
        if (m_pos < m_buffer.size() || !ensure(1))
            break;
    }
    value.end = endAfterValue();
    return value;
}

} // namespace tools
