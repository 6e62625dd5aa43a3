#pragma once

#include <QString>

class frmMain;
class QMdiSubWindow;

namespace documents
{

inline const QString DocumentFilter =
    QStringLiteral("HTMLﾌｧｲﾙ (.htm)|*.htm*|すべてのﾌｧｲﾙ (*.*)|*.*");
inline const QString TooLargeMessage =
    QStringLiteral("ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あるため、開けません!");
QString SaveFailedMessage(const QString& path);

// The File menu's commands.
void Open(frmMain& main);
void Save(frmMain& main);
void SaveOver(frmMain& main);
// The file named on the command line, taken whole as one path.
void OpenStartupFile(frmMain& main, const QString& path);

// Save and Save-over for one child window; true when the text was written.
bool SaveChildAs(frmMain& main, QMdiSubWindow* child);
bool SaveChildOver(frmMain& main, QMdiSubWindow* child);

} // namespace documents
