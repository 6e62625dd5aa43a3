#include "documents/DocumentFonts.h"

namespace documents
{

QStringList DocumentFontFamilies()
{
    return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("VL Gothic")};
}

QString PickDocumentFamily(const QStringList& installed)
{
    for (const QString& name : DocumentFontFamilies()) {
        if (installed.contains(name))
            return name;
    }
    return {};
}

} // namespace documents
