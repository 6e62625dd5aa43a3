// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform
{

// The one place that knows the three kinds of line end: CR LF, a lone CR and a lone LF.

// Each line end replaced by the text given for its kind; the text comes back shared, without a
// copy, when nothing changes.
QString mapLineEnds(const QString& text, QStringView crLf, QStringView cr, QStringView lf);

// Every line end made CR LF (text coming from the clipboard).
QString toCrLf(const QString& text);
// CR LF pairs made LF; lone CR and LF are left alone (text going to the clipboard or a box).
QString crLfToLf(const QString& text);
// The line rule of document files: CR or CR LF ends a line and becomes CR LF; a lone LF stays.
QString documentLineEnds(const QString& text);

// Between the program's text and a text block document (QTextDocument's raw text): CR LF and a
// lone CR are a block break (U+2029), a lone LF a soft line break (U+2028), so that it survives.
QString toBlockText(const QString& text);
QString fromBlockText(const QString& raw);

} // namespace platform
