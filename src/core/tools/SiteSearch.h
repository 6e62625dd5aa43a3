// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <functional>

// Searching and replacing in every page of a folder, and its broken links. Files are read as
// opening reads them and never kept: one at a time, whatever the size of the site.
namespace tools
{

// The file kinds taken unless the user names others: pages and style sheets.
inline const QString SiteFileKinds = QStringLiteral("*.htm *.html *.shtml *.css *.js");

struct SiteQuery {
    QString find;
    bool matchCase = false;
    bool regex = false;
};

// A query ready to run. Each thread makes its own.
class SiteMatcher
{
public:
    explicit SiteMatcher(const SiteQuery& query);
    // False for an empty text or a regular expression with an error (see errorText).
    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }

    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // The matches in a piece of text that holds no line end, from left to right, none
    // overlapping another; an empty match is none.
    QList<Match> matches(QStringView piece) const;
    struct Replacement {
        qsizetype start = 0;
        qsizetype length = 0;
        QString text;
    };
    // Each match with what replaces it: `with` as it is, in a regular expression with \0 to \9
    // for its groups and \\ for a backslash.
    QList<Replacement> replacements(QStringView piece, const QString& with) const;
    // False when the bytes of a page cannot hold a match, whatever their encoding: a quick
    // look before decoding.
    bool mayOccurIn(QByteArrayView bytes) const;

private:
    template <typename Each> void forEach(QStringView piece, Each each) const;

    SiteQuery m_query;
    QRegularExpression m_regex;
    QByteArray m_ascii; // the text when it is ASCII and case matters: found byte for byte
    bool m_valid = false;
    QString m_error;
};

// Why a file of the folder is not taken.
enum class SkipReason { TooLarge, NotText, Unreadable, LinkOutside, Loop };
QString SkipReasonText(SkipReason reason);

struct SkippedFile {
    QString path;
    SkipReason reason;
    friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

struct SiteFiles {
    QStringList files; // full paths as reached from the folder, folder by folder in name order
    QList<SkippedFile> skipped;
};

// Whether a file's name is of one of the kinds (wildcards apart by spaces or semicolons, any
// case: pages made on Windows are often "INDEX.HTM").
bool IsSiteFileKind(const QString& name, const QStringList& kinds);
QStringList ParseSiteFileKinds(const QString& kinds);

// The files of the kinds under a folder and its folders. Names that begin with a dot (".git")
// are left out. A symbolic link is followed where it leads inside the folder; one that leads
// out of it, or to a folder it lies in (a loop), is listed as skipped; a file or folder reached
// again by another way is taken once. Stops early when `stop` turns true.
SiteFiles ListSiteFiles(const QString& folder, const QStringList& kinds,
                        const std::atomic<bool>* stop = nullptr);

// ---- Searching.

struct SiteHit {
    int line = 1;      // from 1, as the editor counts lines
    int position = 0;  // in the page's text (CR LF counting two), from 0
    int length = 0;    // of the match
    QString lineText;  // the line (cut short around the match when long)
    int lineStart = 0; // where the match starts in lineText
    friend bool operator==(const SiteHit&, const SiteHit&) = default;
};

enum class FileStatus { Read, TooLarge, NotText, Unreadable };

struct FileHits {
    FileStatus status = FileStatus::Read;
    QList<SiteHit> hits;
};

// The matches in a page's text (every line end CR LF, as PageModel::text gives it).
QList<SiteHit> SearchPageText(const QString& text, const SiteMatcher& matcher);
// The matches in a file, read and decoded as opening reads it. A file with a NUL byte is no
// text.
FileHits SearchSiteFile(const QString& path, const SiteMatcher& matcher);

// Searches the files on threads of its own, an open page's text (by its path) in place of its
// file, and gives each file's result in the order of the files, a few at a time while it runs.
// Returns when all are searched or once `stop` turns true. Call it off the window's thread.
void SearchSiteFiles(const QStringList& files, const QHash<QString, QString>& openTexts,
                     const SiteQuery& query, const std::atomic<bool>& stop,
                     const std::function<void(qsizetype index, const FileHits& hits)>& each);

// ---- Replacing.

struct BytesReplace {
    QByteArray bytes; // the new bytes; the old ones when nothing matched
    int count = 0;
    // False when a line with a match would not be written back as it was read outside its
    // matches (bytes the encoding writes otherwise): nothing is replaced then.
    bool kept = true;
};

// The page's bytes with every match replaced, a line at a time in the page's own encoding:
// every line end, every line without a match and the byte-order mark stay byte for byte, and a
// line with a match keeps its bytes outside the matches.
BytesReplace ReplaceInPageBytes(QByteArrayView bytes, const SiteMatcher& matcher,
                                const QString& with);

struct FileReplace {
    FileStatus status = FileStatus::Read;
    BytesReplace result;
    QByteArray oldBytes;
    platform::FileStamp stamp; // of the file as read
};
FileReplace ReplaceInSiteFile(const QString& path, const SiteMatcher& matcher, const QString& with);

// The backups of one replace in many files, in a private folder of the program's state, so
// that the whole replace can be undone for the files nobody has changed since.
class ReplaceBackups
{
public:
    ReplaceBackups() = default;
    ReplaceBackups(const ReplaceBackups&) = delete;
    ReplaceBackups& operator=(const ReplaceBackups&) = delete;
    ~ReplaceBackups();

    // Keeps the old bytes of a file before it is written; false when they cannot be kept (the
    // file must not be written then).
    bool keep(const QString& path, QByteArrayView oldBytes);
    // The file was written: what it is now, to tell a later change.
    void written(const QString& path, const platform::FileStamp& stamp);
    // The file was not written after all: its backup goes.
    void drop(const QString& path);
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList paths() const;

    struct Undone {
        QStringList restored;
        QStringList changed; // changed since the replace: left as they are
        QStringList failed;  // could not be written back
    };
    // Writes each file's old bytes back with the safe save, where the file is still as the
    // replace left it; the backups then go.
    Undone undo();
    // Removes the backups.
    void clear();

private:
    struct Entry {
        QString path;
        QString backup;
        platform::FileStamp written;
    };
    QString m_folder;
    QList<Entry> m_entries;
};

// ---- Broken links.

struct BrokenLink {
    QString page; // full path
    int line = 1;
    int column = 1;
    int position = 0;
    QString message;
};

// The relative links and pictures of a page (its text, as PageModel::text gives it) whose
// targets do not exist beside it, names compared as a web server on Linux compares them.
QList<BrokenLink> BrokenLinksOf(const QString& page, const QString& text);
// Whether a file of the kinds is a page, whose links are followed.
bool IsPageName(const QString& name);

} // namespace tools
