// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "core/platform/Utf8.h"

#include <QString>
#include <QStringList>

namespace frame
{
class MainFrame;
}
class QMdiSubWindow;
class frmDocument;
namespace platform
{
struct SaveReport;
}

namespace documents
{

inline const QString DocumentFilter =
    QStringLiteral("HTMLﾌｧｲﾙ (.htm)|*.htm*|すべてのﾌｧｲﾙ (*.*)|*.*");
inline const QString TooLargeMessage =
    QStringLiteral("ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あるため、開けません!");
// A name Qt's file dialog gave with U+FFFD for bytes that are not UTF-8, when no one file of
// the folder has such bytes there.
QString NameNotUtf8Message(const QString& path);
// Why the save failed, in the user's words; and where the old bytes are when they could not be
// put back.
QString SaveFailedMessage(const QString& path, const platform::SaveReport& report);
QString ChangedOnDiskQuestion(const QString& path);
QString ReloadQuestion(const QString& path);
QString ChangedWhileEditedMessage(const QString& path);

// The File menu's commands.
void Open(frame::MainFrame& main);
void Save(frame::MainFrame& main);
void SaveOver(frame::MainFrame& main);

// The active document's page format, or nothing.
const PageFormat* ActivePageFormat(frame::MainFrame& main);
// Reads the active page's file again in the encoding (an unchanged page at once, a changed one
// after a question), as Vim's ++enc does; a page never saved takes it as ConvertPage does.
void ReadAgainAs(frame::MainFrame& main, platform::PageEncoding encoding);
// The active page is saved in the encoding from now on, and its <meta> declaration of a charset
// says so (added when it has none). Characters the encoding cannot hold are listed first, and
// nothing changes unless the user goes on. Code page 932 pages end their lines with CR LF.
void ConvertPage(frame::MainFrame& main, platform::PageEncoding encoding);
// The active page's line ends for the next save: LF, or CR LF.
void SetLineEnds(frame::MainFrame& main, bool lf);

// Files named without a dialog (the command line, another start, a drop, the recent list):
// each in its own window, in order, with Open's messages; CurrentPath ends as the last one.
void OpenFiles(frame::MainFrame& main, const QStringList& paths);
// A file of the recent list; one that no longer exists is reported and taken off the list.
void OpenRecentFile(frame::MainFrame& main, const QString& path);
QString RecentMissingMessage(const QString& path);

// Save and Save-over for one child window; true when the text was written.
bool SaveChildAs(frame::MainFrame& main, QMdiSubWindow* child);
bool SaveChildOver(frame::MainFrame& main, QMdiSubWindow* child);

// When the document's file was changed by another program: an unchanged document is offered
// to be read again, a changed one is told so once for each change.
void CheckDiskChange(frame::MainFrame& main, frmDocument* doc);
// Runs CheckDiskChange whenever a document window, or the program, becomes active.
void WatchDiskChanges(frame::MainFrame& main);

} // namespace documents
