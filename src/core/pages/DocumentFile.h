// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/platform/Files.h"
#include "core/platform/Utf8.h"

namespace documents
{

// The caption and path of a page that was never saved.
inline const QString UntitledName = QStringLiteral("新規作成.htm");

// The largest file that may be opened.
constexpr qint64 MaxDocumentBytes = 120000;

// Lines end at CR or CR LF (a lone LF stays in the line); each line is decoded from code page
// 932 and given back followed by CR LF, the last one too. No bytes, no lines: "".
QString DecodeDocumentBytes(QByteArrayView bytes);

// The text in code page 932, with CR LF added unless it is empty or already ends with one.
QByteArray EncodeDocumentText(const QString& text, const QList<quint16>& choices = {});

// How a page's file was written, so that saving writes it the same way. A page that was never
// a file is code page 932.
struct PageFormat {
    platform::PageEncoding encoding = platform::PageEncoding::Cp932;
    bool lfLineEnds = false; // a UTF-8 or EUC-JP page without a CR: its line ends are LF
    // The codes the file used for characters with several (see EucJpCodeChoices and
    // Cp932CodeChoices)
    QList<quint32> codeChoices = {};
    bool operator==(const PageFormat&) const = default;
};

struct Page {
    QString text;
    PageFormat format;
};

// A code page 932 page as DecodeDocumentBytes reads it; a UTF-8 or EUC-JP page (see
// DetectPageEncoding) without its byte-order mark, its line ends made CR LF and nothing added
// at its end.
Page DecodePage(QByteArrayView bytes);
// The same in the encoding given, whatever the bytes declare (UTF-8 keeps a byte-order mark it
// finds).
Page DecodePageAs(QByteArrayView bytes, platform::PageEncoding encoding);
// The bytes as text in the encoding and nothing more: line ends and a byte-order mark stay as
// they are, and a byte that does not decode is kept (see platform::DecodeUtf8). The pieces of a
// page between its line ends decode to the same text alone as within the whole page.
QString DecodeBytesAs(QByteArrayView bytes, platform::PageEncoding encoding);
// The text in the format's encoding with its code choices and nothing more: no line end added
// or changed, no byte-order mark.
QByteArray EncodeTextAs(QStringView text, const PageFormat& format);
// The page's bytes as its format says: for UTF-8 and EUC-JP the byte-order mark if it had one,
// LF line ends if it had them, nothing added at its end.
QByteArray EncodePage(const QString& text, const PageFormat& format);

enum class ReadResult { Read, TooLarge, Unreadable };

struct DocumentRead {
    ReadResult result = ReadResult::Unreadable;
    QString text; // when Read
    PageFormat format;
    platform::FileStamp stamp; // what the file was, to see a change by another program
};

// The whole file decoded as DecodePage does (as DecodePageAs, given an encoding). Only a regular
// file of at most MaxDocumentBytes is read; a larger one is TooLarge, anything else (missing, a
// folder, a pipe, a device) Unreadable.
DocumentRead ReadDocumentFile(const QString& path,
                              std::optional<platform::PageEncoding> encoding = std::nullopt);

// Writes all or nothing: on any failure an existing file is left as it was. An existing file
// keeps its links, owner, group, mode and extended attributes. The report says why a write
// failed, or what the file is once written.
bool WriteDocumentFile(const QString& path, const QString& text, const PageFormat& format = {},
                       platform::SaveReport* report = nullptr);

} // namespace documents
