// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/Terminal.h"

#include "core/platform/Iconv.h"

#include <QChar>

#include <clocale>
#include <langinfo.h>
#include <optional>

namespace platform
{

namespace
{

bool writesUtf8(QByteArrayView codeSet)
{
    const QByteArray name = codeSet.toByteArray().toUpper();
    return name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII" ||
           name == "US-ASCII";
}

} // namespace

QByteArray LocaleCodeSet()
{
    static const QByteArray codeSet = [] {
        if (!std::setlocale(LC_ALL, ""))
            return QByteArray("UTF-8");
        return QByteArray(nl_langinfo(CODESET));
    }();
    return codeSet;
}

QByteArray ToCodeSet(const QString& text, QByteArrayView codeSet)
{
    std::optional<Converter> converter;
    if (!writesUtf8(codeSet)) {
        converter.emplace(codeSet.toByteArray().constData(), "UTF-8");
        if (!converter->isValid())
            converter.reset();
    }
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += char(c - 0xDC00);
            continue;
        }
        QByteArray utf8;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            utf8 = text.sliced(i++, 2).toUtf8();
        else if (QChar::isSurrogate(c))
            utf8 = "?";
        else
            utf8 = QStringView(&c, 1).toUtf8();
        if (!converter) {
            out += utf8;
            continue;
        }
        char buffer[16];
        const int n =
            converter->convert(utf8.constData(), size_t(utf8.size()), buffer, sizeof buffer);
        if (n < 0)
            out += '?';
        else
            out.append(buffer, n);
    }
    return out;
}

void PrintToTerminal(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = ToCodeSet(text, LocaleCodeSet());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace platform
