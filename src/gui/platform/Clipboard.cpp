// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/Clipboard.h"

#include "core/platform/LineEnds.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform
{

void ClipboardClear()
{
    QGuiApplication::clipboard()->clear();
}

void ClipboardSetText(const QString& text)
{
    // Linux programs expect LF line ends on the clipboard.
    QGuiApplication::clipboard()->setText(crLfToLf(text));
}

QString ClipboardGetText()
{
    return toCrLf(QGuiApplication::clipboard()->text());
}

} // namespace platform
