// SPDX-License-Identifier: GPL-3.0-or-later
// The markup tokenizer on any page as the program opens it: it reads nothing outside the text
// (the sanitizers watch), its runs class every character once and in order, and a line read
// in pieces, each from the state the last one left, gives the runs of the line read whole; the
// state at a point is the same whatever follows the look-ahead; the runs of the whole text are
// those of its lines read one after another.
#include "core/markup/MarkupTokenizer.h"
#include "core/pages/DocumentFile.h"

#include <algorithm>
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

void append(QList<markup::MarkupRun>& all, const QList<markup::MarkupRun>& part)
{
    for (const markup::MarkupRun& r : part) {
        if (!all.isEmpty() && all.last().kind == r.kind &&
            all.last().start + all.last().length == r.start)
            all.last().length += r.length;
        else
            all.append(r);
    }
}

// text: what the tokenizer reads; bytes: the input, for the report and to cut the lines.
void check(const QString& page, QByteArrayView bytes)
{
    int at = 0;
    for (const markup::MarkupRun& r : markup::TokenizeText(page)) {
        if (r.start != at || r.length <= 0 || int(r.kind) >= markup::MarkupKindCount)
            fail("the runs do not class every character once and in order", bytes);
        at += r.length;
    }
    if (at != page.size())
        fail("the runs do not reach the end of the text", bytes);

    // Each line cut where the input's bytes say, read from the state the line before left.
    markup::TokenizerState whole;
    markup::TokenizerState cut;
    QList<markup::MarkupRun> byLines;
    qsizetype start = 0;
    for (qsizetype k = 0;; ++k) {
        const qsizetype end = page.indexOf(u'\n', start);
        const bool last = end < 0;
        const QStringView line = QStringView(page).mid(start, (last ? page.size() : end) - start);
        const int to = int(line.size()) + 1;
        const int split = bytes.isEmpty() ? 0 : int(uchar(bytes[k % bytes.size()])) % (to + 1);
        QList<markup::MarkupRun> one;
        QList<markup::MarkupRun> two;
        QList<markup::MarkupRun> rest;
        const markup::TokenizerState before = whole;
        whole = markup::Tokenize(line, 0, to, whole, &one);
        cut = markup::Tokenize(line, 0, split, cut, &two);
        cut = markup::Tokenize(line, split, to, cut, &rest);
        append(two, rest);
        if (one != two || !(whole == cut))
            fail("a line read in two pieces differs from the line read whole", bytes);

        // The state at the split is the same when the text from split + LookAhead on is
        // another (the rest reversed) or gone.
        if (split + markup::LookAhead < line.size()) {
            const markup::TokenizerState at = markup::Tokenize(line, 0, split, before);
            const QStringView kept = line.first(split + markup::LookAhead);
            QString other = line.sliced(kept.size()).toString();
            std::reverse(other.begin(), other.end());
            if (!(markup::Tokenize(kept.toString() + other, 0, split, before) == at) ||
                !(markup::Tokenize(kept, 0, split, before) == at))
                fail("the state depends on text past the look-ahead", bytes);
        }

        // Its runs, where they stand in the whole text, which has no line break after its last
        // line.
        if (last) {
            one.clear();
            markup::Tokenize(line, 0, int(line.size()), before, &one);
        }
        for (markup::MarkupRun r : std::as_const(one)) {
            r.start += int(start);
            append(byLines, {r});
        }
        if (last)
            break;
        start = end + 1;
    }
    if (markup::TokenizeText(page) != byLines)
        fail("the whole text read differs from its lines read one after another", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // The page as the program opens it, and the bytes one character each (NULs and controls
    // as they are).
    check(documents::DecodeDocumentBytes(bytes), bytes);
    check(QString::fromLatin1(bytes), bytes);
    return 0;
}
