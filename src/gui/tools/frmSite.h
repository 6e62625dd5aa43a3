// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tools/SiteSearch.h"

#include <QDockWidget>
#include <QHash>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
namespace frame
{
class MainFrame;
}
namespace pages
{
class PageModel;
}

// Search, replace and broken links in every page of a folder, kept beside the pages. The
// search runs off the window's thread and its results come in while it runs; an open page is
// searched in its unsaved text. Enter or a double click on a result brings its page forward
// (opening it when it is closed) with the match selected.
class frmSite : public QDockWidget
{
    Q_OBJECT
public:
    frmSite(frame::MainFrame& frame, QWidget* parent);
    ~frmSite() override;

    QLineEdit* txtFind = nullptr;
    QLineEdit* txtReplace = nullptr;
    QLineEdit* txtFolder = nullptr;
    QLineEdit* txtKinds = nullptr;
    QCheckBox* chkCase = nullptr;
    QCheckBox* chkRegex = nullptr;
    QPushButton* cmdFolder = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdLinks = nullptr;
    QPushButton* cmdStop = nullptr;
    QProgressBar* prgFiles = nullptr;
    QLabel* lblStatus = nullptr;
    QTreeWidget* lstResults = nullptr;

    bool busy() const { return m_thread != nullptr; }
    // The files the last replace wrote, whose old bytes are kept for an undo.
    QStringList replacedFiles() const { return m_backups.paths(); }

    // The buttons' commands.
    void ChooseFolder();
    void Find();
    void ReplaceAll();
    void UndoReplace();
    void CheckLinks();
    void Stop();

    // The folder of the page, when it has one and nothing runs.
    void aimAt(pages::PageModel* page);

signals:
    // A search, replace, undo or link check is over (done, stopped or refused).
    void finished();

private:
    struct Job {
        std::atomic<bool> stop = false;
    };
    // Per file of a replace: what the count found.
    struct Counted {
        QString path;
        int count = 0;
        bool open = false;
        bool kept = true;
        tools::FileStatus status = tools::FileStatus::Read;
        platform::FileStamp stamp;
    };

    bool readQuery(tools::SiteQuery& query, QString& folder);
    bool readSearch(tools::SiteQuery& query, QString& folder);
    void run(std::function<void(Job&)> work, std::function<void()> done);
    void jobDone();
    void setRunning(bool running);
    void clearResults(const QString& folder);
    QString shownPath(const QString& path) const;
    void addSkipped(const QString& path, const QString& reason);
    void addHits(const QString& path, const QList<tools::SiteHit>& hits);
    void addBrokenLinks(const QList<tools::BrokenLink>& links);
    void progress(qsizetype done, qsizetype total);
    // The open pages with a file: their full canonical paths and unsaved texts.
    QHash<QString, QString> openTexts() const;
    pages::PageModel* openPage(const QString& path) const;
    void countDone(const QList<Counted>& counted, const tools::SiteQuery& query,
                   const QString& with);
    void writeDone(const QList<Counted>& deferred, const tools::SiteQuery& query,
                   const QString& with, int files, int replaced, const QStringList& failed);
    // Writes one closed file, its old bytes kept first; false with a reason when it could not.
    bool writeFile(const QString& path, const tools::SiteMatcher& matcher, const QString& with,
                   int* count, QString* failure);
    void lstResults_ItemActivated(QTreeWidgetItem* item);

    frame::MainFrame& m_frame;
    std::shared_ptr<Job> m_job;
    QThread* m_thread = nullptr;
    std::function<void()> m_done;
    QString m_folder; // of the results listed
    int m_shown = 0;  // matches listed
    int m_found = 0;  // matches found
    tools::ReplaceBackups m_backups;
};

namespace tools
{
// What the user sees of a replace's files: each file's count, and the question.
QString SiteReplaceQuestion(const QStringList& lines, int files, int count);
} // namespace tools
