// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/Recovery.h"

#include "core/documents/RecentFiles.h"
#include "core/platform/AppTitle.h"
#include "gui/documents/frmDocument.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/platform/Dialogs.h"
#include "text/pages/OpenPages.h"
#include "text/pages/PageModel.h"

#include <QDataStream>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace documents
{

namespace
{

constexpr char Magic[] = "Quillmere recovery copy 3\n";
// Copies of earlier builds, still offered back. Their stamps hold a hash of another kind, which
// is dropped: the page then counts as changed on disk wherever the hash would have decided.
constexpr char MagicWithSha256[] = "Quillmere recovery copy 2\n";
// ... and whose stamps have no change time either.
constexpr char MagicWithoutChangeTime[] = "Quillmere recovery copy 1\n";
constexpr char CopySuffix[] = ".qmrecovery";
constexpr char LockSuffix[] = ".lock";

// This run of the program: a lock file it holds while it lives, whose name begins the names
// of its copies. A copy whose run holds no lock any more is a leftover.
class Run
{
public:
    static Run& self()
    {
        static Run run;
        return run;
    }
    // The run's name, made again when its lock file or folder was taken away; empty when the
    // folder cannot be made.
    const QString& id()
    {
        struct stat st, named;
        // Also when the folder was replaced or mounted over: the lock must be the one named.
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || st.st_nlink == 0 ||
                          ::stat(m_lock.constData(), &named) != 0 || named.st_ino != st.st_ino ||
                          named.st_dev != st.st_dev)) {
            ::close(m_fd);
            m_fd = -1;
            m_id.clear();
        }
        if (m_fd < 0)
            open();
        return m_id;
    }
    int nextSerial() { return ++m_serial; }

private:
    Run() = default;
    // A run that leaves no copy leaves no lock file either.
    ~Run()
    {
        if (m_fd < 0)
            return;
        const QDir folder(RecoveryFolder());
        if (folder.entryList({m_id + QStringLiteral("-*") + CopySuffix}, QDir::Files).isEmpty())
            ::unlink(m_lock.constData());
        ::close(m_fd);
    }
    void open()
    {
        const QString folder = RecoveryFolder();
        if (!QDir().mkpath(folder))
            return;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QByteArray pattern = QFile::encodeName(folder) + "/run-XXXXXX" + LockSuffix;
        const int made = ::mkostemps(pattern.data(), sizeof LockSuffix - 1, O_CLOEXEC);
        if (made < 0)
            return;
        // Held open for reading only: no file open for writing keeps its file system from
        // being made read-only.
        m_fd = ::open(pattern.constData(), O_RDONLY | O_CLOEXEC);
        ::close(made);
        if (m_fd < 0) {
            ::unlink(pattern.constData());
            return;
        }
        ::flock(m_fd, LOCK_EX);
        m_lock = pattern;
        const QString name = QFileInfo(QFile::decodeName(pattern)).fileName();
        m_id = name.chopped(int(sizeof LockSuffix - 1));
    }
    int m_fd = -1;
    QByteArray m_lock;
    QString m_id;
    int m_serial = 0;
};

std::function<qint64()>& testClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 now()
{
    if (testClock())
        return testClock()();
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// Set once the program ends without time to ask: the copies stay for the next start.
bool g_final = false;
// While copies cannot be written; told once for each such spell.
bool g_failing = false;

class RecoveryCopy;
QList<RecoveryCopy*>& liveCopies()
{
    static QList<RecoveryCopy*> list;
    return list;
}

// The copy of one page: written when the text rests or has waited too long, removed when
// the page is saved, its changes undone, or closed.
class RecoveryCopy : public QObject
{
    Q_OBJECT
public:
    RecoveryCopy(pages::PageModel* page, frame::MainFrame& main)
        : QObject(page), m_page(page), m_main(main)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::writeIfDue);
        QTextDocument* text = page->document();
        connect(text, &QTextDocument::contentsChanged, this, &RecoveryCopy::changed);
        connect(text, &QTextDocument::modificationChanged, this, [this](bool modified) {
            if (!modified)
                remove();
        });
        liveCopies().append(this);
    }
    ~RecoveryCopy() override
    {
        liveCopies().removeOne(this);
        if (!g_final)
            remove();
    }

    bool isModified() const { return m_page->isModified(); }

    QString write()
    {
        m_first = m_last = -1;
        m_timer.stop();
        if (!isModified())
            return {};
        const QString run = Run::self().id();
        QString file = m_file;
        if (!run.isEmpty() && !QFileInfo(m_file).fileName().startsWith(run + u'-'))
            file = RecoveryFolder() + u'/' + run +
                   QStringLiteral("-%1").arg(Run::self().nextSerial()) + CopySuffix;
        const RecoveredPage page{m_page->path(), m_page->text(), m_page->format, m_page->diskStamp};
        if (!run.isEmpty() && platform::WritePrivateFile(file, EncodeRecoveredPage(page))) {
            // The previous copy goes only once the new one is whole.
            if (file != m_file && !m_file.isEmpty())
                QFile::remove(m_file);
            m_file = file;
            g_failing = false;
            return m_file;
        }
        // Tried again at the next change, and after a while without one.
        m_first = now();
        m_last = m_first + RecoveryLatestMs;
        schedule();
        if (!g_failing && !g_final) {
            g_failing = true;
            platform::MsgBox(m_main.dialogOwner(), RecoveryFailedMessage());
        }
        return {};
    }

    void writeIfDue()
    {
        if (m_first >= 0 && now() >= due())
            write();
        else
            schedule();
    }

private:
    void changed()
    {
        m_last = now();
        if (m_first < 0)
            m_first = m_last;
        schedule();
    }
    // At rest for RecoveryRestMs, or RecoveryLatestMs after the first change no copy holds.
    qint64 due() const { return std::min(m_last + RecoveryRestMs, m_first + RecoveryLatestMs); }
    void schedule()
    {
        if (m_first < 0) {
            m_timer.stop();
            return;
        }
        m_timer.start(int(std::clamp<qint64>(due() - now(), 0, RecoveryLatestMs)));
    }
    void remove()
    {
        m_first = m_last = -1;
        m_timer.stop();
        if (!m_file.isEmpty())
            QFile::remove(m_file);
        m_file.clear();
    }

    pages::PageModel* m_page;
    frame::MainFrame& m_main; // whose window the message belongs to
    QTimer m_timer;
    qint64 m_first = -1; // the first change that no copy holds
    qint64 m_last = -1;  // the last change
    QString m_file;
};

// Whether a number read back names an encoding. No default: a new encoding must be added
// here, or the warnings build says so.
bool isEncoding(qint32 value)
{
    switch (platform::PageEncoding(value)) {
    case platform::PageEncoding::Cp932:
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::Utf8WithBom:
    case platform::PageEncoding::EucJp:
        return true;
    }
    return false;
}

void writeStamp(QDataStream& out, const platform::FileStamp& stamp)
{
    out << stamp.known << quint64(stamp.device) << quint64(stamp.inode) << stamp.size
        << stamp.seconds << stamp.nanoseconds << stamp.changeSeconds << stamp.changeNanoseconds
        << stamp.hash;
}

void readStamp(QDataStream& in, platform::FileStamp& stamp, int version)
{
    quint64 device = 0, inode = 0;
    in >> stamp.known >> device >> inode >> stamp.size >> stamp.seconds >> stamp.nanoseconds;
    if (version >= 2)
        in >> stamp.changeSeconds >> stamp.changeNanoseconds;
    in >> stamp.hash;
    if (version < 3)
        stamp.hash.clear();
    stamp.device = dev_t(device);
    stamp.inode = ino_t(inode);
}

// Whether the run that wrote a copy is gone: nobody holds its lock (or it has none).
bool runIsGone(const QDir& folder, const QString& copyName)
{
    const QString run = copyName.section(u'-', 0, 1);
    const QByteArray lock = QFile::encodeName(folder.filePath(run + LockSuffix));
    const int fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

// Lock files of runs that are gone and left no copy.
void removeDeadRuns(const QDir& folder)
{
    const QStringList copies =
        folder.entryList({QStringLiteral("*") + CopySuffix}, QDir::Files | QDir::Hidden);
    for (const QString& lock : folder.entryList({QStringLiteral("run-*") + LockSuffix})) {
        const QString run = lock.chopped(int(sizeof LockSuffix - 1));
        const bool hasCopies = std::any_of(copies.begin(), copies.end(), [&](const QString& c) {
            return c.startsWith(run + u'-');
        });
        if (!hasCopies && runIsGone(folder, run + QStringLiteral("-0")))
            QFile::remove(folder.filePath(lock));
    }
}

void offerBackups(frame::MainFrame& main)
{
    // A backup kept beside its page (the backup folder took none) is looked for in the
    // folders of the pages last used.
    QStringList folders;
    for (const QString& file : RecentFiles())
        folders += QFileInfo(file).absolutePath();
    for (const platform::LeftoverBackup& left : platform::FindLeftoverBackups(folders)) {
        const QString question =
            QStringLiteral("「%1」を保存している途中で %2 が終了したため、保存する前の"
                           "内容が残っています。\r\n元に戻しますか？\r\n"
                           "（「いいえ」：残った内容を削除します。"
                           "「キャンセル」：次回また確認します。）")
                .arg(left.target, platform::AppTitle);
        switch (platform::AskYesNoCancel(main.dialogOwner(), question)) {
        case platform::Answer::Yes: {
            QString torn;
            if (platform::RestoreBackup(left, &torn))
                platform::MsgBox(main.dialogOwner(),
                                 QStringLiteral("元に戻しました。保存の途中だったファイルは次の"
                                                "名前で残してあります。\r\n") +
                                     torn);
            else
                platform::MsgBox(main.dialogOwner(),
                                 QStringLiteral("元に戻せませんでした。保存する前の内容は次の"
                                                "ファイルにあります。\r\n") +
                                     left.backup);
            break;
        }
        case platform::Answer::No:
            platform::DiscardBackup(left);
            break;
        case platform::Answer::Cancel:
            break;
        }
    }
}

void offerCopies(frame::MainFrame& main)
{
    const QList<LeftoverCopy> copies = FindLeftoverCopies();
    if (copies.isEmpty()) {
        removeDeadRuns(QDir(RecoveryFolder()));
        return;
    }
    RecoveryList list(copies, main.dialogOwner());
    if (platform::ShowModal(list) != QDialog::Accepted)
        return; // offered again at the next start
    const QList<bool> chosen = list.chosen();
    for (qsizetype i = 0; i < copies.size(); ++i) {
        if (chosen.value(i)) {
            const RecoveredPage& page = copies.at(i).page;
            frmDocument* doc = CreateDocumentWindow(main, page.caption, page.text);
            doc->page().format = page.format;
            doc->page().diskStamp = page.stamp;
            doc->page().setModified(true);
            // Its own copy first, so that no moment is without one.
            if (WriteRecoveryCopyNow(doc).isEmpty())
                continue;
        }
        QFile::remove(copies.at(i).file);
    }
    removeDeadRuns(QDir(RecoveryFolder()));
}

} // namespace

QByteArray EncodeRecoveredPage(const RecoveredPage& page)
{
    QByteArray bytes(Magic);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_4);
    out << page.caption << qint32(page.format.encoding) << page.format.lfLineEnds;
    writeStamp(out, page.stamp);
    out << page.text;
    return bytes;
}

std::optional<RecoveredPage> DecodeRecoveredPage(QByteArrayView bytes)
{
    int version = 0;
    QByteArrayView magic;
    for (const auto& [known, number] : {std::pair{Magic, 3}, std::pair{MagicWithSha256, 2},
                                        std::pair{MagicWithoutChangeTime, 1}}) {
        if (bytes.startsWith(QByteArrayView(known))) {
            magic = QByteArrayView(known);
            version = number;
            break;
        }
    }
    if (version == 0)
        return std::nullopt;
    const QByteArray body = bytes.sliced(magic.size()).toByteArray();
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    RecoveredPage page;
    qint32 encoding = 0;
    in >> page.caption >> encoding >> page.format.lfLineEnds;
    readStamp(in, page.stamp, version);
    in >> page.text;
    if (in.status() != QDataStream::Ok || !in.atEnd() || !isEncoding(encoding))
        return std::nullopt;
    page.format.encoding = platform::PageEncoding(encoding);
    return page;
}

QString RecoveryFolder()
{
    return platform::StateFolder() + QStringLiteral("/recovery");
}

void KeepRecoveryCopies(frame::MainFrame& main)
{
    QObject::connect(&main.module().Pages, &pages::OpenPages::pageAdded, main.mdiArea(),
                     [&main](pages::PageModel* page) { new RecoveryCopy(page, main); });
}

QString WriteRecoveryCopyNow(frmDocument* doc)
{
    auto* copy = doc->page().findChild<RecoveryCopy*>(QString(), Qt::FindDirectChildrenOnly);
    return copy ? copy->write() : QString();
}

void WriteAllRecoveryCopies(bool final)
{
    if (final)
        g_final = true;
    for (RecoveryCopy* copy : std::as_const(liveCopies())) {
        if (copy->isModified())
            copy->write();
    }
}

void SetRecoveryClock(std::function<qint64()> clock)
{
    testClock() = std::move(clock);
}

void WriteDueRecoveryCopies()
{
    for (RecoveryCopy* copy : QList<RecoveryCopy*>(liveCopies()))
        copy->writeIfDue();
}

QString RecoveryFailedMessage()
{
    return QStringLiteral(
               "復元用の控えを書き込めません。次のフォルダーがいっぱいか、書き込めないか、"
               "フォルダーではありません。\r\n%1\r\n書き込めるようになるまで、変更のたび"
               "に書き込みを試みます。それまでに %2 が異常終了すると、控えのない変更は"
               "失われます。")
        .arg(RecoveryFolder(), platform::AppTitle);
}

QString RecoveredName(const LeftoverCopy& copy)
{
    if (copy.page.caption != UntitledName)
        return copy.page.caption;
    QString first;
    for (const QString& line : copy.page.text.split(QStringLiteral("\r\n"))) {
        first = line.trimmed();
        if (!first.isEmpty())
            break;
    }
    if (first.size() > 40)
        first = first.left(40) + QStringLiteral("…");
    if (first.isEmpty())
        first = QStringLiteral("(空)");
    return QStringLiteral("%1「%2」 %3")
        .arg(copy.page.caption, first,
             copy.written.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

QList<LeftoverCopy> FindLeftoverCopies()
{
    const QDir folder(RecoveryFolder());
    QList<LeftoverCopy> found;
    QFileInfoList infos =
        folder.entryInfoList({QStringLiteral("run-*") + CopySuffix}, QDir::Files, QDir::Name);
    std::stable_sort(infos.begin(), infos.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo& info : std::as_const(infos)) {
        const QString name = info.fileName();
        if (!runIsGone(folder, name))
            continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::optional<RecoveredPage> page = DecodeRecoveredPage(file.readAll());
        if (page)
            found.append({file.fileName(), std::move(*page), info.lastModified()});
    }
    return found;
}

RecoveryList::RecoveryList(const QList<LeftoverCopy>& copies, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecoveryList"));
    setWindowTitle(platform::AppTitle);
    auto* layout = new QVBoxLayout(this);
    const QString text =
        QStringLiteral("前回、%1 が正しく終了しなかったため、保存されていない文書が残っています。"
                       "\n開く文書を選んでください。選ばなかった文書は削除されます。")
            .arg(platform::AppTitle);
    layout->addWidget(new QLabel(text, this));
    lstRecovered = new QListWidget(this);
    lstRecovered->setObjectName(QStringLiteral("lstRecovered"));
    for (const LeftoverCopy& copy : copies) {
        auto* item = new QListWidgetItem(RecoveredName(copy), lstRecovered);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(lstRecovered);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("cmdOpen"));
    QPushButton* later = buttons->addButton(QStringLiteral("後で"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("cmdLater"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    open->setDefault(true);
    resize(560, 320);
}

QList<bool> RecoveryList::chosen() const
{
    QList<bool> result;
    for (int i = 0; i < lstRecovered->count(); ++i)
        result.append(lstRecovered->item(i)->checkState() == Qt::Checked);
    return result;
}

void RecoverAfterCrash(frame::MainFrame& main)
{
    offerBackups(main);
    offerCopies(main);
}

} // namespace documents

#include "Recovery.moc"
