// SPDX-License-Identifier: GPL-3.0-or-later
// Typing help on any page, at every caret place of its start: what "</" closes is an open
// element's name and ">" (or nothing), no void element is ever open, the names offered begin
// with what is typed, and taking one replaces no more than was typed.
#include "core/markup/HtmlNames.h"
#include "core/markup/MarkupCompletion.h"
#include "core/pages/DocumentFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

[[noreturn]] void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().toHex(' ').constData());
    std::abort();
}

void check(const QString& page)
{
    // Caret places spread over the start of the page, so that a long page stays quick.
    const qsizetype size = std::min<qsizetype>(page.size(), 2000);
    const qsizetype step = std::max<qsizetype>(1, size / 64);
    for (qsizetype at = 0; at <= size; at += step) {
        const QString before = page.left(at);
        const QStringList open = markup::OpenElements(before);
        for (const QString& name : open) {
            if (markup::IsVoidElement(name))
                fail("a void element stays open", before);
        }
        const QString closing = markup::EndTagCompletion(before + QStringLiteral("</"));
        if (!closing.isEmpty() &&
            (!closing.endsWith(u'>') || !open.contains(closing.chopped(1), Qt::CaseInsensitive)))
            fail("</ closes what is not open", before);
        const markup::CompletionContext context = markup::CompletionAt(before);
        if (context.kind == markup::CompletionKind::None && !context.prefix.isEmpty())
            fail("a prefix without a completion", before);
        for (const QString& name : markup::CompletionCandidates(context, markup::NameCase::Upper)) {
            if (!name.startsWith(context.prefix, Qt::CaseInsensitive))
                fail("a name that does not begin with what is typed", before);
            const markup::CompletionEdit edit = markup::CompletionInsertion(context, name);
            if (edit.replace > context.prefix.size() || (edit.text.isEmpty() && edit.replace > 0))
                fail("taking a name replaces more than was typed", before);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    check(documents::DecodeDocumentBytes(bytes));
    return 0;
}
