// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace platform
{

// The standard-dialog component: it keeps its settings between uses, as the program expects.
class CommonDialog
{
public:
    static constexpr int cdlOFNOverwritePrompt = 2;

    QString Filter; // "desc|pattern|desc|pattern"
    int Flags = 0;
    QString DefaultExt;
    QString FileName; // the last chosen full path

    // True when the user chose a file; FileName then holds it. False on cancel.
    bool ShowOpen(QWidget* owner);
    bool ShowSave(QWidget* owner);

private:
    bool show(QWidget* owner, bool save);
};

} // namespace platform
