// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932, UTF-8 and EUC-JP both ways, on any bytes: what is read is what a save reads
// back as, and a save gives every byte back but for the code page's own duplicates. On text
// typed over kept bytes: every character the user sees is saved. Read in pieces: the same text
// and the same comma-separated values as read in one go, a table file's encoding too.
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"
#include "core/platform/TableText.h"
#include "core/platform/Utf8.h"
#include "core/tools/CsvTable.h"
#include "core/tools/TableGrid.h"
#include "core/tools/ValueReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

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
// duplicates (NEC row 13, IBM extensions), plain Japanese, JIS X 0212, ones with no code.
const char16_t Typed[] = {u'A',  u'z',  u'@',  u'~',  u'\r', u'\n', u'\uFF71', u'\u2235',
                          u'≒',  u'￢', u'Ⅰ',  u'ⅰ',  u'纊', u'①',  u'あ',     u'表',
                          u'亜', u'丂', u'鷗', u'～', u'〜', u'€'};

using Decode = QString (*)(QByteArrayView);

// The bytes that reading keeps, as it keeps them.
QString keptBytes(Decode decode)
{
    QString kept;
    for (int b = 0; b < 256; ++b) {
        const QString c = decode(QByteArray(1, char(b)));
        if (isKept(c.front()))
            kept += c;
    }
    return kept;
}

// A saved text read back as the user saw it: "&#65533;" stood for a kept byte that gave way,
// any other reference for the character it names.
QString withoutReferences(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text.indexOf(u';', i);
        if (text.mid(i, 2) == QLatin1String("&#") && end > i + 2) {
            bool ok = false;
            const uint c = text.mid(i + 2, end - i - 2).toUInt(&ok);
            if (ok) {
                if (c != 0xFFFD)
                    out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Characters both Japanese code pages write in the code of another that looks the same (as
// iconv writes them), as a save of the page reads them back.
QString asReadBack(const QString& text)
{
    static const std::pair<char16_t, char16_t> lookalikes[] = {
        {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'},
        {u'\u2014', u'\u2015'}, {u'\u2016', u'\u2225'}, {u'\u2212', u'\uFF0D'},
        {u'\u301C', u'\uFF5E'}};
    QString out = text;
    for (QChar& c : out) {
        for (const auto& [typed, read] : lookalikes) {
            if (c == QChar(typed))
                c = QChar(read);
        }
    }
    return out;
}

// The bytes as an edited text: each pair of bytes a kept byte or one of the typed characters.
QString editedText(QByteArrayView bytes, const QString& kept)
{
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

// A table file's text by the rule, decided on all of its bytes.
QString tableText(QByteArrayView bytes)
{
    switch (platform::DetectTextEncoding(bytes)) {
    case platform::PageEncoding::Utf8WithBom:
        return platform::DecodeUtf8(bytes.sliced(platform::Utf8Bom.size()));
    case platform::PageEncoding::Utf8:
        return platform::DecodeUtf8(bytes);
    default:
        return platform::DecodeCp932(bytes);
    }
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

    // A table file's encoding decided in pieces as in one go.
    platform::TableTextDecoder tableDecoder;
    QString tableFile;
    for (qsizetype i = 0; i < bytes.size() && !tableDecoder.misread(); i += step)
        tableFile += tableDecoder.decode(bytes.sliced(i, std::min(step, bytes.size() - i)));
    tableFile += tableDecoder.finish();
    if (tableDecoder.misread()) {
        platform::TableTextDecoder again(platform::TableTextDecoder::Cp932);
        tableFile = again.decode(bytes) + again.finish();
    }
    if (tableFile != tableText(bytes))
        fail("a table file read in pieces differs from one go", bytes);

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

    static const QString keptCp932 = keptBytes(platform::DecodeCp932);
    static const QString keptEucJp = keptBytes(platform::DecodeEucJp);
    const QString edited = editedText(bytes, keptCp932);
    const QString reread = platform::DecodeCp932(platform::EncodeCp932(edited));
    if (withoutKept(withoutReferences(reread)) != asReadBack(withoutKept(edited)))
        fail("an edited text lost a character the user sees", bytes);

    if (platform::EncodeUtf8(platform::DecodeUtf8(bytes)) != bytes)
        fail("UTF-8 read and saved is not the same bytes", bytes);
    const QString rereadUtf8 = platform::DecodeUtf8(platform::EncodeUtf8(edited));
    if (withoutKept(withoutReferences(rereadUtf8)) != withoutKept(edited))
        fail("an edited UTF-8 text lost a character the user sees", bytes);

    const QString euc = platform::DecodeEucJp(bytes);
    if (platform::EncodeEucJp(euc, platform::EucJpCodeChoices(bytes)) != bytes)
        fail("EUC-JP read and saved is not the same bytes", bytes);
    if (platform::DecodeEucJp(platform::EncodeEucJp(euc)) != euc)
        fail("EUC-JP: decode(encode(decode(x))) differs from decode(x)", bytes);
    const QString editedEuc = editedText(bytes, keptEucJp);
    const QString rereadEuc = platform::DecodeEucJp(platform::EncodeEucJp(editedEuc));
    if (withoutKept(withoutReferences(rereadEuc)) != asReadBack(withoutKept(editedEuc)))
        fail("an edited EUC-JP text lost a character the user sees", bytes);

    // Every value of a grid file comes back exactly, whichever encoding the writer chose.
    const QString values = withoutKept(edited);
    if (tableText(platform::EncodeTableText(values)) != values)
        fail("a table text written and read again differs", bytes);

    // A page without a lone CR (the one line end a save changes) comes back byte for byte.
    if (!bytes.toByteArray().replace("\r\n", "").contains('\r')) {
        const documents::Page read = documents::DecodePage(bytes);
        if (read.format.encoding != platform::PageEncoding::Cp932 &&
            documents::EncodePage(read.text, read.format) != bytes)
            fail("a UTF-8 page read and saved is not the same bytes", bytes);
        const QByteArray declared = "<meta charset=\"euc-jp\">\n" + bytes.toByteArray();
        const documents::Page eucPage = documents::DecodePage(declared);
        if (eucPage.format.encoding == platform::PageEncoding::EucJp &&
            documents::EncodePage(eucPage.text, eucPage.format) != declared)
            fail("an EUC-JP page read and saved is not the same bytes", bytes);
    }
    return 0;
}
