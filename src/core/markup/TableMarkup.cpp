// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/TableMarkup.h"

namespace markup
{

QString TableMarkupText(const QString& border, int rows, int columns, const CellText& cell)
{
    static const QString cellStart = QStringLiteral("<TD align=\"center\">");
    static const QString cellEnd = QStringLiteral("</TD>\r\n");
    static const QString note =
        QStringLiteral("以上のソースをコピー・ペーストしてご利用ください。");

    QString text;
    // The tags of one cell and a short text: enough that a big table is not copied again.
    text.reserve(qsizetype(rows) * (columns * (cellStart.size() + cellEnd.size() + 8) + 16) + 96);
    text += QStringLiteral("\r\n<TABLE border=\"");
    text += border;
    text += QStringLiteral("\" width=\"\">");
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral("<TR>\r\n");
        for (int c = 0; c < columns; ++c) {
            const QString t = cell(r, c);
            text += cellStart;
            text += t.isEmpty() ? QStringLiteral("\u3000") : t;
            text += cellEnd;
        }
        text += QStringLiteral("</TR>\r\n");
    }
    text += QStringLiteral("</TABLE>\r\n\r\n");
    text += note;
    return text;
}

} // namespace markup
