// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/platform/CommonDialog.h"

#include "core/platform/FileFilter.h"
#include "gui/platform/Dialogs.h"

namespace platform
{

bool CommonDialog::ShowOpen(QWidget* owner)
{
    return show(owner, false);
}

bool CommonDialog::ShowSave(QWidget* owner)
{
    return show(owner, true);
}

bool CommonDialog::show(QWidget* owner, bool save)
{
    FileDialogRequest request;
    request.kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.nameFilter = QtNameFilter(Filter);
    request.initialPath = FileName;
    request.defaultSuffix = DefaultExt;
    request.confirmOverwrite = (Flags & cdlOFNOverwritePrompt) != 0;
    std::optional<QString> chosen;
    {
        const ModalScope open;
        chosen = dialogHost().fileDialog(owner, request);
    }
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

} // namespace platform
