// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/Utf8.h"

#include <QString>
#include <QStringList>

namespace pages
{

// The name a page declares for an encoding: "Shift_JIS", "EUC-JP", "UTF-8".
QString CharsetName(platform::PageEncoding encoding);

// The text with its <meta> declarations of a charset (<meta charset=…> and the charset= of
// <meta http-equiv="Content-Type" content=…>) naming `charset` instead; when it has none, a
// <meta http-equiv="Content-Type" content="text/html; charset=…"> is added after <head> (after
// <html>, or at the start, when there is no <head>), in the case of that tag.
QString DeclareCharset(const QString& text, const QString& charset);

// The characters of the text that the encoding cannot hold, each once, in the order they come:
// a save writes them as "&#N;".
QStringList UnencodableCharacters(const QString& text, platform::PageEncoding encoding);

} // namespace pages
