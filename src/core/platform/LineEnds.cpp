// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/LineEnds.h"

namespace platform
{

namespace
{
constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t LineSeparator = 0x2028;
} // namespace

QString mapLineEnds(const QString& text, QStringView crLf, QStringView cr, QStringView lf)
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    // Most texts need no change: find the first line end that does before copying anything.
    const bool keepCrLf = crLf == u"\r\n";
    const bool keepCr = cr == u"\r";
    const bool keepLf = lf == u"\n";
    const char16_t* p = begin;
    for (; p != end; ++p) {
        if (*p == u'\r') {
            const bool pair = p + 1 != end && p[1] == u'\n';
            if (pair ? !keepCrLf : !keepCr)
                break;
            p += pair;
        } else if (*p == u'\n' && !keepLf) {
            break;
        }
    }
    if (p == end)
        return text;

    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    out.append(QStringView(begin, p));
    const char16_t* run = p;
    for (; p != end; ++p) {
        if (*p != u'\r' && *p != u'\n')
            continue;
        out.append(QStringView(run, p));
        if (*p == u'\n') {
            out.append(lf);
        } else if (p + 1 != end && p[1] == u'\n') {
            out.append(crLf);
            ++p;
        } else {
            out.append(cr);
        }
        run = p + 1;
    }
    out.append(QStringView(run, end));
    return out;
}

QString toCrLf(const QString& text)
{
    return mapLineEnds(text, u"\r\n", u"\r\n", u"\r\n");
}

QString crLfToLf(const QString& text)
{
    return mapLineEnds(text, u"\n", u"\r", u"\n");
}

QString documentLineEnds(const QString& text)
{
    return mapLineEnds(text, u"\r\n", u"\r\n", u"\n");
}

QString toBlockText(const QString& text)
{
    // QTextCursor::insertText and setPlainText make "\n" a block break.
    static constexpr char16_t soft[] = {LineSeparator};
    return mapLineEnds(text, u"\n", u"\n", QStringView(soft, 1));
}

QString fromBlockText(const QString& raw)
{
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    for (const QChar c : raw) {
        if (c == ParagraphSeparator)
            out += u"\r\n";
        else if (c == LineSeparator)
            out += u'\n';
        else
            out += c;
    }
    return out;
}

} // namespace platform
