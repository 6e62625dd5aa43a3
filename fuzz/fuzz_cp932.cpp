// The code page and UTF-8 both ways, on any bytes: what is read is what a save reads back as,
// and a save gives every byte back but for the code page's own duplicates. On text typed over
// kept bytes: every character the user sees is saved.
#include "documents/DocumentFile.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    const QString text = platform::DecodeCp932(bytes);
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
