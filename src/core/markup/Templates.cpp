// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/Templates.h"

#include <QStringList>

namespace markup
{

namespace
{
QString joinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// The two frame sets differ in the split, the frame names and the page the no-frames link
// points at: always the page of the frame named "main".
QString frameSet(const QString& frameset, const QString& firstName, const QString& secondName,
                 const QString& noFramesTarget)
{
    return joinLines({
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>\u3000</TITLE>"),
        QStringLiteral("</HEAD>"),
        frameset,
        QStringLiteral("<FRAME src=\"リンク先１\" Name=\"%1\">").arg(firstName),
        QStringLiteral("<FRAME src=\"リンク先２\" Name=\"%1\">").arg(secondName),
        QStringLiteral("</FRAMESET>"),
        QStringLiteral("<NOFRAMES>"),
        QStringLiteral("<A href=\"%1\">フレーム未対応の場合、ここをクリックしてください</A>")
            .arg(noFramesTarget),
        QStringLiteral("</NOFRAMES>"),
        QStringLiteral("</HTML>"),
    });
}
} // namespace

QString NewPageTemplate()
{
    return joinLines({
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>タイトル</TITLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY bgcolor=\"#FFFFFF\" background=\"\" text=\"#000000\">"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    });
}

QString FrameRowsTemplate()
{
    return frameSet(QStringLiteral("<FRAMESET Rows=80%,20%>"), QStringLiteral("main"),
                    QStringLiteral("sub"), QStringLiteral("リンク先１"));
}

QString FrameColsTemplate()
{
    return frameSet(QStringLiteral("<FRAMESET Cols=20%,80%>"), QStringLiteral("sub"),
                    QStringLiteral("main"), QStringLiteral("リンク先２"));
}

} // namespace markup
