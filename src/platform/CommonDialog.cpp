#include "platform/CommonDialog.h"

#include "platform/Dialogs.h"

#include <QStringList>

namespace platform
{

QString CommonDialog::qtNameFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // On Linux "*.*" would hide names without a dot.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses, so a description that has
        // parentheses of its own ("(*.*)") is kept as it is.
        entries << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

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
    request.nameFilter = qtNameFilter(Filter);
    request.initialPath = FileName;
    request.defaultSuffix = DefaultExt;
    request.confirmOverwrite = (Flags & cdlOFNOverwritePrompt) != 0;
    const std::optional<QString> chosen = dialogHost().fileDialog(owner, request);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

} // namespace platform
