// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tools/SiteSearch.h"

#include "core/markup/PageCheck.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace tools
{

namespace
{

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// The replacement text of a regular expression's match: \0 to \9 its groups, \\ a backslash.
QString expand(const QString& with, const QRegularExpressionMatch& match)
{
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if (c == u'\\' && i + 1 < with.size()) {
            const QChar next = with[i + 1];
            if (next.isDigit() && next.unicode() < 0x80) {
                out += match.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

SiteMatcher::SiteMatcher(const SiteQuery& query) : m_query(query)
{
    if (query.find.isEmpty()) {
        m_error = QStringLiteral("検索する文字列を入力して下さい");
        return;
    }
    if (std::any_of(query.find.begin(), query.find.end(),
                    [](QChar c) { return isLineEnd(c.unicode()); })) {
        m_error = QStringLiteral("改行を含む文字列は検索できません");
        return;
    }
    if (query.regex) {
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!query.matchCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_regex = QRegularExpression(query.find, options);
        if (!m_regex.isValid()) {
            m_error = QStringLiteral("正規表現に誤りがあります (%1 文字目): %2")
                          .arg(m_regex.patternErrorOffset() + 1)
                          .arg(m_regex.errorString());
            return;
        }
        m_regex.optimize();
    } else if (query.matchCase && isAscii(query.find)) {
        // ASCII is the same bytes in every encoding a page may have, and never part of another
        // character's bytes in a way that would hide it.
        m_ascii = query.find.toLatin1();
    }
    m_valid = true;
}

template <typename Each> void SiteMatcher::forEach(QStringView piece, Each each) const
{
    if (!m_valid || piece.isEmpty())
        return;
    if (!m_query.regex) {
        const Qt::CaseSensitivity cs = m_query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype length = m_query.find.size();
        for (qsizetype at = piece.indexOf(m_query.find, 0, cs); at >= 0;
             at = piece.indexOf(m_query.find, at + length, cs))
            each(at, length, nullptr);
        return;
    }
    // PCRE matches no text with a lone surrogate, and a kept byte is one: it is matched as
    // U+FFFD, one code unit for one, so that positions stay.
    QString sound;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() &&
            QChar::isLowSurrogate(piece[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (sound.isNull())
                sound = piece.toString();
            sound[i] = QChar::ReplacementCharacter;
        }
    }
    const QStringView subject = sound.isNull() ? piece : QStringView(sound);
    qsizetype from = 0;
    while (from <= subject.size()) {
        const QRegularExpressionMatch match = m_regex.match(subject, from);
        if (!match.hasMatch())
            return;
        const qsizetype start = match.capturedStart();
        const qsizetype length = match.capturedLength();
        if (length == 0) {
            from = start + 1; // an empty match is none
            continue;
        }
        each(start, length, &match);
        from = start + length;
    }
}

QList<SiteMatcher::Match> SiteMatcher::matches(QStringView piece) const
{
    QList<Match> out;
    forEach(piece, [&out](qsizetype start, qsizetype length, const QRegularExpressionMatch*) {
        out.append({start, length});
    });
    return out;
}

QList<SiteMatcher::Replacement> SiteMatcher::replacements(QStringView piece,
                                                          const QString& with) const
{
    QList<Replacement> out;
    forEach(piece,
            [&out, &with](qsizetype start, qsizetype length, const QRegularExpressionMatch* m) {
                out.append({start, length, m ? expand(with, *m) : with});
            });
    return out;
}

bool SiteMatcher::mayOccurIn(QByteArrayView bytes) const
{
    if (!m_valid)
        return false;
    return m_ascii.isEmpty() || bytes.indexOf(m_ascii) >= 0;
}

QString SkipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::TooLarge:
        return QStringLiteral("ﾌｧｲﾙｻｲｽﾞが120Kﾊﾞｲﾄ以上あります");
    case SkipReason::NotText:
        return QStringLiteral("文字ではないデータを含みます");
    case SkipReason::Unreadable:
        return QStringLiteral("読み込めません");
    case SkipReason::LinkOutside:
        return QStringLiteral("フォルダーの外を指すリンクです");
    case SkipReason::Loop:
        return QStringLiteral("上のフォルダーを指すリンクです (ループ)");
    }
    return {};
}

QStringList ParseSiteFileKinds(const QString& kinds)
{
    QStringList out;
    for (const QString& kind :
         kinds.split(QRegularExpression(QStringLiteral("[\\s;,]+")), Qt::SkipEmptyParts))
        out.append(kind);
    return out;
}

namespace
{

QList<QRegularExpression> kindPatterns(const QStringList& kinds)
{
    QList<QRegularExpression> out;
    for (const QString& kind : kinds)
        out.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(kind),
                                      QRegularExpression::CaseInsensitiveOption));
    return out;
}

bool isKind(const QString& name, const QList<QRegularExpression>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&name](const QRegularExpression& p) { return p.match(name).hasMatch(); });
}

} // namespace

bool IsSiteFileKind(const QString& name, const QStringList& kinds)
{
    return isKind(name, kindPatterns(kinds));
}

// ---- The folder's files.

namespace
{

QByteArray canonical(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray out(real);
    std::free(real);
    return out;
}

bool within(const QByteArray& path, const QByteArray& folder)
{
    if (folder == "/")
        return true;
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

using FileKey = QPair<quint64, quint64>;

FileKey keyOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

SiteFiles ListSiteFiles(const QString& folder, const QStringList& kinds,
                        const std::atomic<bool>* stop)
{
    SiteFiles out;
    const std::optional<QByteArray> encoded = platform::EncodeFileName(folder);
    QByteArray start = encoded.value_or(QByteArray());
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    const QByteArray root = start.isEmpty() ? QByteArray() : canonical(start);
    struct stat st;
    if (root.isEmpty() || ::stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        out.skipped.append({folder, SkipReason::Unreadable});
        return out;
    }
    const QList<QRegularExpression> patterns = kindPatterns(kinds);
    QSet<FileKey> folders{keyOf(st)};
    QSet<FileKey> files;
    struct Folder {
        QByteArray path; // as reached
        QByteArray real; // canonical
    };
    QList<Folder> stack{{start, root}};
    while (!stack.isEmpty()) {
        if (stop && stop->load())
            break;
        const Folder here = stack.takeLast();
        DIR* dir = ::opendir(here.path.constData());
        if (!dir) {
            out.skipped.append({platform::DecodeFileName(here.path), SkipReason::Unreadable});
            continue;
        }
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        QList<Folder> below;
        const QByteArray prefix = here.path == "/" ? QByteArray() : here.path;
        const QByteArray realPrefix = here.real == "/" ? QByteArray() : here.real;
        for (const QByteArray& name : names) {
            const QByteArray path = prefix + '/' + name;
            QByteArray real = realPrefix + '/' + name;
            if (::lstat(path.constData(), &st) != 0)
                continue;
            const QString shown = platform::DecodeFileName(path);
            const bool kind = isKind(platform::DecodeFileName(name), patterns);
            if (S_ISLNK(st.st_mode)) {
                real = canonical(path);
                if (real.isEmpty() || ::stat(path.constData(), &st) != 0) {
                    if (kind)
                        out.skipped.append({shown, SkipReason::Unreadable});
                    continue;
                }
                if (!within(real, root)) {
                    if (kind || S_ISDIR(st.st_mode))
                        out.skipped.append({shown, SkipReason::LinkOutside});
                    continue;
                }
                if (S_ISDIR(st.st_mode) && within(here.real, real)) {
                    out.skipped.append({shown, SkipReason::Loop});
                    continue;
                }
            }
            if (S_ISDIR(st.st_mode)) {
                if (!folders.contains(keyOf(st))) {
                    folders.insert(keyOf(st));
                    below.append({path, real});
                }
                continue;
            }
            if (!kind)
                continue;
            if (!S_ISREG(st.st_mode)) {
                out.skipped.append({shown, SkipReason::Unreadable});
                continue;
            }
            if (files.contains(keyOf(st)))
                continue;
            files.insert(keyOf(st));
            out.files.append(shown);
        }
        // Depth first, each folder's files before those of its folders.
        std::reverse(below.begin(), below.end());
        stack.append(below);
    }
    return out;
}

// ---- Searching.

namespace
{

constexpr qsizetype ShownAround = 100;

SiteHit hitAt(int line, qsizetype lineStart, QStringView lineText, qsizetype start,
              qsizetype length)
{
    SiteHit hit;
    hit.line = line;
    hit.position = int(lineStart + start);
    hit.length = int(length);
    const qsizetype from = std::max<qsizetype>(0, start - ShownAround);
    const qsizetype to = std::min(lineText.size(), start + length + ShownAround);
    QString shown = lineText.mid(from, to - from).toString();
    for (QChar& c : shown) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    hit.lineText = shown;
    hit.lineStart = int(start - from);
    return hit;
}

} // namespace

QList<SiteHit> SearchPageText(const QString& text, const SiteMatcher& matcher)
{
    QList<SiteHit> hits;
    const QStringView all(text);
    int line = 1;
    qsizetype lineStart = 0;
    for (;;) {
        qsizetype end = all.indexOf(u"\r\n", lineStart);
        if (end < 0)
            end = all.size();
        const QStringView lineText = all.mid(lineStart, end - lineStart);
        // A lone CR or LF stays in a line of the editor; no match goes across it.
        qsizetype piece = 0;
        while (piece <= lineText.size()) {
            qsizetype pieceEnd = piece;
            while (pieceEnd < lineText.size() && !isLineEnd(lineText[pieceEnd].unicode()))
                ++pieceEnd;
            for (const SiteMatcher::Match& m :
                 matcher.matches(lineText.mid(piece, pieceEnd - piece)))
                hits.append(hitAt(line, lineStart, lineText, piece + m.start, m.length));
            piece = pieceEnd + 1;
        }
        if (end >= all.size())
            break;
        lineStart = end + 2;
        ++line;
    }
    return hits;
}

namespace
{

FileStatus statusOf(const platform::FileBytes& file)
{
    switch (file.status) {
    case platform::ReadStatus::Read:
        return file.bytes.contains('\0') ? FileStatus::NotText : FileStatus::Read;
    case platform::ReadStatus::TooLarge:
        return FileStatus::TooLarge;
    case platform::ReadStatus::Unreadable:
        break;
    }
    return FileStatus::Unreadable;
}

} // namespace

FileHits SearchSiteFile(const QString& path, const SiteMatcher& matcher)
{
    // Opened and limited as ReadRegularFile does, without the hash of its stamp: a search
    // keeps no stamp, and the hash was most of the time it took.
    platform::FileBytes file;
    QFile opened;
    if (platform::OpenRegularFile(opened, path)) {
        file.bytes = opened.read(documents::MaxDocumentBytes + 1);
        file.status = opened.error() != QFileDevice::NoError ? platform::ReadStatus::Unreadable
                      : file.bytes.size() > documents::MaxDocumentBytes
                          ? platform::ReadStatus::TooLarge
                          : platform::ReadStatus::Read;
    }
    FileHits out;
    out.status = statusOf(file);
    if (out.status == FileStatus::Read && matcher.mayOccurIn(file.bytes))
        out.hits = SearchPageText(documents::DecodePage(file.bytes).text, matcher);
    return out;
}

void SearchSiteFiles(const QStringList& files, const QHash<QString, QString>& openTexts,
                     const SiteQuery& query, const std::atomic<bool>& stop,
                     const std::function<void(qsizetype index, const FileHits& hits)>& each)
{
    QThreadPool pool;
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    pool.setMaxThreadCount(threads);
    // Small batches: results come while the search runs, and only a batch is held at a time.
    const qsizetype batch = qsizetype(threads) * 8;
    std::vector<FileHits> results;
    for (qsizetype first = 0; first < files.size() && !stop.load(); first += batch) {
        const qsizetype count = std::min(batch, files.size() - first);
        results.assign(size_t(count), FileHits{});
        const qsizetype slice = (count + threads - 1) / threads;
        for (qsizetype from = 0; from < count; from += slice) {
            const qsizetype to = std::min(count, from + slice);
            pool.start([&, from, to] {
                const SiteMatcher matcher(query); // one for each thread: no sharing
                for (qsizetype i = from; i < to && !stop.load(); ++i) {
                    const QString& path = files[first + i];
                    const auto open = openTexts.constFind(path);
                    if (open != openTexts.constEnd())
                        results[size_t(i)].hits = SearchPageText(*open, matcher);
                    else
                        results[size_t(i)] = SearchSiteFile(path, matcher);
                }
            });
        }
        pool.waitForDone();
        if (stop.load())
            break;
        for (qsizetype i = 0; i < count && !stop.load(); ++i)
            each(first + i, results[size_t(i)]);
    }
}

// ---- Replacing.

namespace
{

// The run's bytes with its replacements; nothing when a byte outside them would change.
std::optional<QByteArray> replaceRun(QByteArrayView run, const QString& text,
                                     const QList<SiteMatcher::Replacement>& replacements,
                                     platform::PageEncoding encoding)
{
    // The codes of characters with several are taken in the order they come, so the run's
    // own: encoded with them, the text before any position is the run's bytes up to there.
    documents::PageFormat own{encoding};
    own.codeChoices = documents::DecodePageAs(run, encoding).format.codeChoices;
    if (documents::EncodeTextAs(text, own) != run)
        return std::nullopt;
    auto bytesBefore = [&](qsizetype position) -> std::optional<qsizetype> {
        const QByteArray before = documents::EncodeTextAs(QStringView(text).left(position), own);
        if (!run.startsWith(before))
            return std::nullopt;
        return before.size();
    };
    const documents::PageFormat plain{encoding};
    QByteArray out;
    QString changed;
    qsizetype copied = 0; // in run
    qsizetype done = 0;   // in text
    for (const SiteMatcher::Replacement& r : replacements) {
        const std::optional<qsizetype> from = bytesBefore(r.start);
        const std::optional<qsizetype> to = bytesBefore(r.start + r.length);
        if (!from || !to || *from < copied)
            return std::nullopt;
        out += run.sliced(copied, *from - copied);
        out += documents::EncodeTextAs(r.text, plain);
        changed += QStringView(text).mid(done, r.start - done);
        changed += r.text;
        copied = *to;
        done = r.start + r.length;
    }
    out += run.sliced(copied);
    changed += QStringView(text).mid(done);
    // A kept byte that would read as one character with the replacement's first bytes.
    // What the encoding cannot hold is written as "&#N;", as a save writes it.
    const QString back = documents::DecodeBytesAs(out, encoding);
    if (back != changed &&
        documents::DecodeBytesAs(documents::EncodeTextAs(changed, plain), encoding) != back)
        return std::nullopt;
    return out;
}

} // namespace

BytesReplace ReplaceInPageBytes(QByteArrayView bytes, const SiteMatcher& matcher,
                                const QString& with)
{
    BytesReplace result;
    result.bytes = bytes.toByteArray();
    if (!matcher.mayOccurIn(bytes))
        return result;
    const documents::PageFormat format = documents::DecodePage(bytes).format;
    qsizetype at =
        format.encoding == platform::PageEncoding::Utf8WithBom ? platform::Utf8Bom.size() : 0;
    QByteArray out = bytes.first(at).toByteArray();
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    int count = 0;
    while (at < n) {
        qsizetype end = at;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView run = bytes.sliced(at, end - at);
        bool copied = false;
        if (!run.isEmpty() && matcher.mayOccurIn(run)) {
            const QString text = documents::DecodeBytesAs(run, format.encoding);
            const QList<SiteMatcher::Replacement> replacements = matcher.replacements(text, with);
            if (!replacements.isEmpty()) {
                const std::optional<QByteArray> changed =
                    replaceRun(run, text, replacements, format.encoding);
                if (!changed) {
                    result.kept = false;
                    return result;
                }
                out += *changed;
                count += int(replacements.size());
                copied = true;
            }
        }
        if (!copied)
            out += run;
        qsizetype next = end;
        while (next < n && (bytes[next] == '\r' || bytes[next] == '\n'))
            ++next;
        out += bytes.sliced(end, next - end);
        at = next;
    }
    if (count > 0) {
        result.bytes = out;
        result.count = count;
    }
    return result;
}

FileReplace ReplaceInSiteFile(const QString& path, const SiteMatcher& matcher, const QString& with)
{
    platform::FileBytes file = platform::ReadRegularFile(path, documents::MaxDocumentBytes);
    FileReplace out;
    out.status = statusOf(file);
    out.stamp = file.stamp;
    if (out.status != FileStatus::Read)
        return out;
    out.result = ReplaceInPageBytes(file.bytes, matcher, with);
    out.oldBytes = std::move(file.bytes);
    return out;
}

ReplaceBackups::~ReplaceBackups()
{
    clear();
}

bool ReplaceBackups::keep(const QString& path, QByteArrayView oldBytes)
{
    if (m_folder.isEmpty()) {
        const QString parent = platform::StateFolder() + QStringLiteral("/replace");
        if (!platform::MakePrivateFolder(parent))
            return false;
        QTemporaryDir folder(parent + QStringLiteral("/XXXXXX")); // made 0700
        if (!folder.isValid())
            return false;
        folder.setAutoRemove(false);
        m_folder = folder.path();
    }
    const QString backup = m_folder + u'/' + QString::number(m_entries.size() + 1);
    if (!platform::WritePrivateFile(backup, oldBytes))
        return false;
    m_entries.append({path, backup, {}});
    return true;
}

void ReplaceBackups::written(const QString& path, const platform::FileStamp& stamp)
{
    for (Entry& e : m_entries) {
        if (e.path == path)
            e.written = stamp;
    }
}

void ReplaceBackups::drop(const QString& path)
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries[i].path == path) {
            QFile::remove(m_entries[i].backup);
            m_entries.removeAt(i);
        }
    }
}

QStringList ReplaceBackups::paths() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out.append(e.path);
    return out;
}

ReplaceBackups::Undone ReplaceBackups::undo()
{
    Undone undone;
    QList<Entry> left;
    for (const Entry& e : std::as_const(m_entries)) {
        if (!e.written.known ||
            platform::CompareWithDisk(e.written, e.path) != platform::DiskChange::Same) {
            undone.changed.append(e.path);
            continue;
        }
        const platform::FileBytes old =
            platform::ReadRegularFile(e.backup, std::numeric_limits<int>::max() / 2);
        if (old.status != platform::ReadStatus::Read ||
            !platform::SaveFileBytes(e.path, old.bytes)) {
            undone.failed.append(e.path);
            left.append(e);
            continue;
        }
        undone.restored.append(e.path);
        QFile::remove(e.backup);
    }
    // A file that could not be written back keeps its backup for another try.
    for (const Entry& e : std::as_const(m_entries)) {
        if (!undone.failed.contains(e.path))
            QFile::remove(e.backup);
    }
    m_entries = left;
    if (m_entries.isEmpty())
        clear();
    return undone;
}

void ReplaceBackups::clear()
{
    for (const Entry& e : std::as_const(m_entries))
        QFile::remove(e.backup);
    m_entries.clear();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}

// ---- Broken links.

bool IsPageName(const QString& name)
{
    return name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".shtml"), Qt::CaseInsensitive);
}

QList<BrokenLink> BrokenLinksOf(const QString& page, const QString& text)
{
    QList<BrokenLink> out;
    for (const markup::PageProblem& p :
         markup::CheckPageLinks(text, QFileInfo(page).absolutePath())) {
        if (p.code == markup::MissingFile || p.code == markup::CaseMismatch)
            out.append({page, p.line, p.column, p.position, p.message});
    }
    return out;
}

} // namespace tools
