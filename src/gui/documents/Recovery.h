// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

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

// Keeps a recovery copy of each page opened from now on while it has unsaved changes. While
// copies cannot be written (the state folder full, read-only or not a folder), the user is
// told once, and each later change tries again; the previous copy stays until a new one is
// whole.
void KeepRecoveryCopies(frame::MainFrame& main);
// Writes the document's copy now, as when it has rested; the copy's file, or empty.
QString WriteRecoveryCopyNow(frmDocument* doc);
// Writes a copy of every changed page now, for an end that leaves no time to ask (a
// signal, the display gone, the desktop session ending). When `final`, no copy is removed
// any more, not even as the program ends, and nothing is shown.
void WriteAllRecoveryCopies(bool final);
// The time the copies go by, in milliseconds: a monotonic clock, or one a test drives (empty
// puts the real one back). After moving its clock, a test calls WriteDueRecoveryCopies.
void SetRecoveryClock(std::function<qint64()> clock);
void WriteDueRecoveryCopies();
// Told once while copies cannot be written.
QString RecoveryFailedMessage();

// A copy left by a program that ended without removing it.
struct LeftoverCopy {
    QString file;
    RecoveredPage page;
    QDateTime written; // when the copy was made
};
// How the list of recovered documents names a copy: an untitled page by its first line and the
// time of its copy, so that several can be told apart.
QString RecoveredName(const LeftoverCopy& copy);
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
