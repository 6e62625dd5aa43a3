// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace documents
{

// Of the Japanese faces that draw ASCII at half and kanji at full width, so that the columns of
// a page line up as in a fixed-pitch font, the best among the installed families, or empty. A
// face counts by any of its names: under a Japanese locale fontconfig lists IPAGothic as
// "IPAゴシック".
QString PickDocumentFamily(const QStringList& installed);

// Said once at start, on standard error, when none of them is installed.
inline const QString MissingFontAdvice = QStringLiteral(
    "quillmere: 日本語の等幅フォントがありません。fonts-ipafont-gothic をインストールしてください "
    "(no Japanese fixed-width font found: IPAGothic, Noto Sans Mono CJK JP or VL Gothic; "
    "install fonts-ipafont-gothic)");

} // namespace documents
