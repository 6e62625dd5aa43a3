// SPDX-License-Identifier: GPL-3.0-or-later
// The page check on any page as the program opens it: libtidy and the link checks read
// nothing outside the text (the sanitizers watch), never change it, and every problem's line
// and column name its position in it. No folder: nothing on disk is looked at.
#include "core/markup/PageCheck.h"
#include "core/pages/DocumentFile.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const documents::Page page = documents::DecodePage(bytes);
    const QString before = page.text;
    const markup::PageCheckResult result =
        markup::CheckPage(page.text, QString(), page.format.encoding);
    if (page.text != before)
        fail("the check changed the text", bytes);
    for (const markup::PageProblem& p : result.problems) {
        if (p.position < 0 || p.position > page.text.size() || p.message.isEmpty())
            fail("a problem outside the text or without a message", bytes);
        int line = 1, column = 1;
        for (int k = 0; k < p.position; ++k) {
            const QChar c = page.text[k];
            if (c == u'\r' || c == u'\n') {
                k += c == u'\r' && k + 1 < p.position && page.text[k + 1] == u'\n';
                ++line;
                column = 1;
            } else if (!c.isLowSurrogate() || k == 0 || !page.text[k - 1].isHighSurrogate()) {
                ++column;
            }
        }
        if (line != p.line || column != p.column)
            fail("a problem's line and column do not name its position", bytes);
    }
    return 0;
}
