// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/DocumentFonts.h"

namespace documents
{

namespace
{

struct Face {
    QString family;
    QStringList names; // every name fontconfig may list it by
};

const QList<Face>& faces()
{
    static const QList<Face> list = {
        {QStringLiteral("IPAGothic"), {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")}},
        {QStringLiteral("Noto Sans Mono CJK JP"), {QStringLiteral("Noto Sans Mono CJK JP")}},
        {QStringLiteral("VL Gothic"), {QStringLiteral("VL Gothic"), QStringLiteral("VL ゴシック")}},
    };
    return list;
}

} // namespace

QString PickDocumentFamily(const QStringList& installed)
{
    for (const Face& face : faces()) {
        for (const QString& name : face.names) {
            if (installed.contains(name))
                return face.family;
        }
    }
    return {};
}

} // namespace documents
