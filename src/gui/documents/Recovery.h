// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmDocument;
class QListWidget;
namespace frame
{
class MainFrame;
}

namespace documents
{

// A recovery copy is written once the text has rested this long after a change, and at the
// latest this long after the first change that no copy holds yet, however fast one types.
constexpr int RecoveryRestMs = 2000;
constexpr int RecoveryLatestMs = 30000;

// What a recovery copy holds: a document's text with what it needs to be saved where it
// belongs.
struct RecoveredPage {
    QString caption; // the file's full path, or the untitled name
    QString text;
    PageFormat format;
    platform::FileStamp stamp; // the file as it was read or last saved
    bool operator==(const RecoveredPage&) const = default;
};
QByteArray EncodeRecoveredPage(const RecoveredPage& page);
// Nothing when the bytes are no whole recovery copy.
std::optional<RecoveredPage> DecodeRecoveredPage(QByteArrayView bytes);

// $XDG_STATE_HOME/Quillmere/recovery: one private file for each changed document of each
// running program, removed when the document is saved or closed without saving.
QString RecoveryFolder();

// Keeps a recovery copy of each page opened from now on while it has unsaved changes.
void KeepRecoveryCopies(frame::MainFrame& main);
// Writes the document's copy now, as when it has rested; the copy's file, or empty.
QString WriteRecoveryCopyNow(frmDocument* doc);

// A copy left by a program that ended without removing it.
struct LeftoverCopy {
    QString file;
    RecoveredPage page;
};
// Copies of programs that are no longer running, oldest first.
QList<LeftoverCopy> FindLeftoverCopies();

// The list of recovered documents shown at start; each one checked is opened.
class RecoveryList : public QDialog
{
    Q_OBJECT
public:
    RecoveryList(const QList<LeftoverCopy>& copies, QWidget* parent = nullptr);
    QListWidget* lstRecovered = nullptr;
    QList<bool> chosen() const;
};

// At start: offers back what an earlier run left behind when it ended during a save (the
// old bytes of a file written in place) or with unsaved documents (their recovery copies).
void RecoverAfterCrash(frame::MainFrame& main);

} // namespace documents
