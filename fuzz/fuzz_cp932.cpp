// SPDX-License-Identifier: GPL-3.0-or-later
// The code page and UTF-8 both ways, on any bytes: what is read is what a save reads back as,
// and a save gives every byte back but for the code page's own duplicates. On text typed over
// kept bytes: every character the user sees is saved. Read in pieces: the same text and the
// same comma-separated values as read in one go.
#include "documents/DocumentFile.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "tools/CsvTable.h"
#include "tools/TableGrid.h"
#include "tools/ValueReader.h"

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

bool isKept(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

QString withoutKept(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (!isKept(c))
            out += c;
    }
    return out;
}

// Characters an edit may put next to kept bytes: ASCII trail bytes, CR LF, half-width kana,
// duplicates (NEC row 13, IBM extensions), plain Japanese, one with no code.
const char16_t Typed[] = {u'A',  u'z', u'@', u'~',  u'\r', u'\n', u'\uFF71', u'\u2235', u'≒',
                          u'￢', u'Ⅰ', u'ⅰ', u'纊', u'①',  u'あ', u'表',     u'€'};

// The bytes that reading keeps, as it keeps them.
QString keptBytes()
{
    QString kept;
    for (int b = 0; b < 256; ++b) {
        const QString c = platform::DecodeCp932(QByteArray(1, char(b)));
        if (isKept(c.front()))
            kept += c;
    }
    return kept;
}

// The bytes as an edited text: each pair of bytes a kept byte or one of the typed characters.
QString editedText(QByteArrayView bytes)
{
    static const QString kept = keptBytes();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const uchar kind = uchar(bytes[i]);
        const uchar value = uchar(bytes[i + 1]);
        if (kind & 1)
            text += kept[value % kept.size()];
        else
            text += QChar(Typed[value % (sizeof Typed / sizeof Typed[0])]);
    }
    return text;
}

// Every value a reader gives, with how it ended, as one text.
QString allValues(tools::ValueReader& reader)
{
    QString out;
    while (const std::optional<tools::Value> v = reader.next())
        out += v->text + QChar(u'\0') + QChar(u'0' + int(v->end)) + QChar(u'\0');
    return out;
}

void piecesReadAsWhole(QByteArrayView bytes, const QString& text)
{
    if (bytes.isEmpty())
        return;
    const qsizetype step = 1 + uchar(bytes[0]) % 7;
    platform::Cp932Decoder decoder;
    QString decoded;
    for (qsizetype i = 0; i < bytes.size(); i += step)
        decoded += decoder.decode(bytes.sliced(i, std::min(step, bytes.size() - i)));
    decoded += decoder.finish();
    if (decoded != text)
        fail("code page decoded in pieces differs from one go", bytes);

    tools::ValueReader whole(text);
    qsizetype at = 0;
    tools::ValueReader pieces([&] {
        const QString piece = text.mid(at, step);
        at += piece.size();
        return piece;
    });
    if (allValues(whole) != allValues(pieces))
        fail("values read in pieces differ from one go", bytes);

    tools::ValueReader csv(text);
    const auto table = tools::CsvToTable(csv);
    if (const auto* t = std::get_if<tools::CsvTable>(&table);
        t && (t->rows < 1 || t->rows > tools::MaxCsvRows || t->columns < 1 ||
              t->columns > tools::MaxCsvColumns || t->cells.size() != t->rows * t->columns))
        fail("a CSV table out of its limits", bytes);

    // A grid saved and read again gives its cells back, whatever they hold.
    tools::ValueReader gridText(text);
    QStringList cells = tools::ReadGridValues(gridText);
    cells.resize(tools::GridCells);
    tools::ValueReader saved(tools::GridFileText(cells));
    if (tools::ReadGridValues(saved) != cells)
        fail("a grid saved and read again differs", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    const QString text = platform::DecodeCp932(bytes);
    piecesReadAsWhole(bytes, text);
    const QByteArray saved = platform::EncodeCp932(text);
    if (platform::DecodeCp932(saved) != text)
        fail("decode(encode(decode(x))) differs from decode(x)", bytes);
    if (saved.size() != bytes.size())
        fail("a save of the decoded bytes is not as long as they were", bytes);

    const QString page = documents::DecodeDocumentBytes(bytes);
    if (documents::DecodeDocumentBytes(documents::EncodeDocumentText(page)) != page)
        fail("a page read, saved and read again differs", bytes);

    const QString edited = editedText(bytes);
    QString reread = platform::DecodeCp932(platform::EncodeCp932(edited));
    reread.replace(QStringLiteral("&#65533;"), QString());
    reread.replace(QStringLiteral("&#8364;"), QStringLiteral("€"));
    if (withoutKept(reread) != withoutKept(edited))
        fail("an edited text lost a character the user sees", bytes);

    if (platform::EncodeUtf8(platform::DecodeUtf8(bytes)) != bytes)
        fail("UTF-8 read and saved is not the same bytes", bytes);
    QString rereadUtf8 = platform::DecodeUtf8(platform::EncodeUtf8(edited));
    rereadUtf8.replace(QStringLiteral("&#65533;"), QString());
    if (withoutKept(rereadUtf8) != withoutKept(edited))
        fail("an edited UTF-8 text lost a character the user sees", bytes);
    // A page without a lone CR (the one line end a save changes) comes back byte for byte.
    if (!bytes.toByteArray().replace("\r\n", "").contains('\r')) {
        const documents::Page read = documents::DecodePage(bytes);
        if (read.format.encoding != platform::PageEncoding::Cp932 &&
            documents::EncodePage(read.text, read.format) != bytes)
            fail("a UTF-8 page read and saved is not the same bytes", bytes);
    }
    return 0;
}
