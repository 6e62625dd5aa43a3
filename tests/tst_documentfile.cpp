// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CoreSupport.h"

#include "core/markup/Templates.h"
#include "core/pages/Charset.h"
#include "core/pages/DocumentFile.h"
#include "core/platform/Cp932.h"
#include "core/platform/EucJp.h"
#include "core/platform/Files.h"
#include "core/platform/LineEnds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <optional>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using documents::DecodeDocumentBytes;
using documents::EncodeDocumentText;
using documents::ReadDocumentFile;
using documents::WriteDocumentFile;
using platform::DecodeCp932;
using platform::EncodeCp932;
using platform::PageEncoding;

namespace
{

QString fixture(const char* name)
{
    return QStringLiteral(QM_FIXTURES "/documents/") + QLatin1String(name);
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// A file's bytes in hex, so that a failed comparison shows them.
QString fileHex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(cannot read)");
    return hex(file.readAll());
}

// The text of a file that reads, or nothing.
std::optional<QString> readText(const QString& path)
{
    documents::DocumentRead read = ReadDocumentFile(path);
    if (read.result != documents::ReadResult::Read)
        return std::nullopt;
    return std::move(read.text);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A byte that does not decode, as the decoder keeps it.
QString kept(uchar byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// iconv itself, to hold the tables against.
class Iconv
{
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (isValid())
            iconv_close(m_cd);
    }
    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Nothing when any of the input does not convert.
    std::optional<QByteArray> convert(QByteArrayView in)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = size_t(in.size());
        char out[64];
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        return QByteArray(out, outPtr - out);
    }

private:
    iconv_t m_cd;
};

QString codes(const QString& text)
{
    QStringList out;
    for (QChar c : text)
        out += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(u' ');
}

// Every file and folder under a folder, to see that a failed save left nothing behind.
QStringList listing(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names += QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Lowers the file size limit of this process: writing past it fails as on a full disk, even
// for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_ok)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    bool isSet() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

// What a save must leave as it was, apart from the bytes.
struct FileState {
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    QByteArray attribute; // user.quillmere, or empty

    static FileState of(const QString& path)
    {
        FileState state;
        struct stat st;
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &st) != 0)
            return state;
        state.inode = st.st_ino;
        state.links = st.st_nlink;
        state.owner = st.st_uid;
        state.group = st.st_gid;
        state.mode = st.st_mode & 07777;
        char value[64];
        const ssize_t n = ::getxattr(name.constData(), "user.quillmere", value, sizeof value);
        if (n > 0)
            state.attribute = QByteArray(value, n);
        return state;
    }
};

constexpr uid_t Nobody = 65534;

// No bit for the group or others; the mode is named when there is one.
bool isPrivate(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        qWarning("%s: not there", qPrintable(path));
        return false;
    }
    if ((st.st_mode & 077) != 0)
        qWarning("%s: mode %o", qPrintable(path), unsigned(st.st_mode & 07777));
    return (st.st_mode & 077) == 0;
}

// Saves as the user "nobody" through the helper program; false when it did not save.
bool saveAsNobody(const QString& path, const QByteArray& bytes, const QString& state)
{
    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QStringLiteral(QM_SAVE_BYTES), path});
    if (!saver.waitForStarted())
        return false;
    saver.write(bytes);
    saver.closeWriteChannel();
    return saver.waitForFinished() && saver.exitStatus() == QProcess::NormalExit &&
           saver.exitCode() == 0;
}

} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void injectedFaults_data();
    void injectedFaults();
    void longNamesSave_data();
    void longNamesSave();
    void linkChainToMissingFile();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void changeOnDiskSeen_data();
    void changeOnDiskSeen();
    void anotherWriteAtTheWorstMoment_data();
    void anotherWriteAtTheWorstMoment();
    void onlyOwnTemporariesRemoved();
    void savesWhereCallsAreRefused_data();
    void savesWhereCallsAreRefused();
    void savesOnFatThroughFuse();
    void syncsAroundTheRename();
    void folderDefaultAclNotAdded();
    void backupWhereItCanBeWritten_data();
    void backupWhereItCanBeWritten();
    void strayPathFileCleaned();
    void roundTrip_data();
    void roundTrip();
    void decodedText_data();
    void decodedText();
    void encodedText_data();
    void encodedText();
    void newPageTemplateGetsFinalLineEnd();
    void decodeMatchesIconv();
    void encodeMatchesIconv();
    void duplicateCodesSaveAsTheyWere_data();
    void duplicateCodesSaveAsTheyWere();
    void keptByteStaysApart();
    void readFailure_data();
    void readFailure();
    void failedWriteLeavesFilesAlone_data();
    void failedWriteLeavesFilesAlone();
    void writeCutShortLeavesOldFile_data();
    void writeCutShortLeavesOldFile();
    void saveReplacesLongerFile();
    void pageEncoding_data();
    void pageEncoding();
    void undeclaredJapanese_data();
    void undeclaredJapanese();
    void declareCharset_data();
    void declareCharset();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void utf8RoundTrip_data();
    void utf8RoundTrip();
    void utf8KeptBytesJoinedByAnEdit();
    void eucJpMatchesIconv();
    void eucJpAsBrowsersReadIt_data();
    void eucJpAsBrowsersReadIt();
    void eucJpKeptBytes_data();
    void eucJpKeptBytes();
    void eucJpPages_data();
    void eucJpPages();
    void saveKeepsWhatTheFileHad_data();
    void saveKeepsWhatTheFileHad();
    void documentAtSizeLimit_data();
    void documentAtSizeLimit();

private:
    QTemporaryDir m_state; // the program's state folder
};

void TestDocumentFile::roundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("CR LF lines") << fixture("crlf-lines.htm")
                                 << QByteArrayLiteral("<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n");
    QTest::newRow("lone CR") << fixture("lone-cr.htm") << QByteArrayLiteral("<P>\r\n</P>\r\n");
    QTest::newRow("lone LF stays inside the line")
        << fixture("lone-lf.htm") << QByteArrayLiteral("<PRE>\na\n</PRE>\r\n");
    QTest::newRow("no final line end")
        << fixture("no-final-line-end.htm") << QByteArrayLiteral("<HTML>\r\n</HTML>\r\n");
    QTest::newRow("empty file") << fixture("empty.htm") << QByteArray();
    QTest::newRow("0x5C trail byte ソ 表")
        << fixture("trail-5c.htm") << QByteArrayLiteral("\x83\x5c\x95\x5c\\\r\n");
    QTest::newRow("NEC row 13 ① ㈱ ㍻")
        << fixture("nec-row13.htm") << QByteArrayLiteral("\x87\x40\x87\x8a\x87\x7e\r\n");
    // The duplicates are saved under the code iconv picks for the character.
    // Characters with several codes keep the ones the page used.
    QTest::newRow("NEC row 13 ≒ ∵ kept in row 13")
        << fixture("nec-row13-duplicates.htm") << QByteArrayLiteral("\x87\x90\x87\x9a\r\n");
    QTest::newRow("IBM extension ⅰ 纊 ￤")
        << fixture("ibm-extension.htm") << QByteArrayLiteral("\xfa\x40\xfa\x5c\xfa\x55\r\n");
    QTest::newRow("IBM extension Ⅰ ㈱ kept as IBM extension")
        << fixture("ibm-extension-duplicates.htm") << QByteArrayLiteral("\xfa\x4a\xfa\x58\r\n");
    QTest::newRow("NEC-selected IBM 纊 ⅰ ￢ kept as NEC-selected")
        << fixture("nec-selected-ibm.htm") << QByteArrayLiteral("\xed\x40\xee\xef\xee\xf9\r\n");
    QTest::newRow("half-width katakana ｱｲｳﾞﾟ｡｢｣")
        << fixture("halfwidth-katakana.htm")
        << QByteArrayLiteral("\xb1\xb2\xb3\xde\xdf\xa1\xa2\xa3\r\n");
    QTest::newRow("0x8160 ～ and 0x815F ＼")
        << fixture("wave-dash.htm") << QByteArrayLiteral("\x81\x60\x81\x5f\r\n");
    QTest::newRow("user-defined area 0xF040 0xF9FC")
        << fixture("user-defined.htm") << QByteArrayLiteral("\xf0\x40\xf9\xfc\r\n");
    QTest::newRow("undecodable 0x80 0xA0 0xFD 0xFE 0xFF") << fixture("undecodable-bytes.htm")
                                                          << QByteArrayLiteral("a\x80"
                                                                               "b\xa0"
                                                                               "c\xfd\xfe\xff\r\n");
    QTest::newRow("lead byte before a non-trail, an unassigned pair, CR")
        << fixture("lead-invalid-trail.htm") << QByteArrayLiteral("\x81<B>\x85\x40\x82\r\n");
    QTest::newRow("lone lead byte at the end")
        << fixture("lone-lead-at-end.htm") << QByteArrayLiteral("<P>\r\n\x82\r\n");
    QTest::newRow("NUL bytes") << fixture("nul-bytes.htm") << QByteArrayLiteral("a\0b\r\n\0\r\n");
    // The character after a kept byte keeps a code that does not pair with it.
    QTest::newRow("kept EE before ￢ from EE F9")
        << fixture("kept-before-duplicate.htm") << QByteArrayLiteral("\xee\xee\xf9\r\n");
    QTest::newRow("kept 87 84 EA before IBM extension ∵ Ⅰ")
        << fixture("kept-before-ibm-extension.htm")
        << QByteArrayLiteral("\x87\xfa\x5b\r\n\x84\xfa\x4a\r\n\xea\xfa\x5b\r\n");
    // A UTF-8 page opens as UTF-8, and saving it unchanged gives it back.
    QTest::newRow("UTF-8 file")
        << fixture("utf8.htm")
        << QStringLiteral("<TITLE>日本語のページ</TITLE>\r\n<P>ＵＴＦ－８で書いた、ソ表①ｱ</P>\r\n")
               .toUtf8();
}

void TestDocumentFile::roundTrip()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, saved);

    const documents::DocumentRead read = ReadDocumentFile(path);
    QVERIFY2(read.result == documents::ReadResult::Read, qPrintable(path));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QFileInfo(path).fileName());
    QVERIFY(WriteDocumentFile(target, read.text, read.format));
    QCOMPARE(fileHex(target), hex(saved));

    // What was saved opens as the same text: the save lost nothing that was shown.
    const std::optional<QString> reopened = readText(target);
    QVERIFY(reopened);
    QCOMPARE(codes(*reopened), codes(read.text));
}

void TestDocumentFile::decodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("no line end") << QByteArrayLiteral("abc") << QStringLiteral("abc\r\n");
    QTest::newRow("lone CR") << QByteArrayLiteral("a\rb") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("lone LF") << QByteArrayLiteral("a\nb") << QStringLiteral("a\nb\r\n");
    QTest::newRow("lone CR at the end") << QByteArrayLiteral("a\r") << QStringLiteral("a\r\n");
    QTest::newRow("LF then CR") << QByteArrayLiteral("a\n\rb") << QStringLiteral("a\n\r\nb\r\n");
    QTest::newRow("CR LF at the end") << QByteArrayLiteral("a\r\n") << QStringLiteral("a\r\n");
    QTest::newRow("LF at the end") << QByteArrayLiteral("a\n") << QStringLiteral("a\n\r\n");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("only a line end") << QByteArrayLiteral("\r\n") << QStringLiteral("\r\n");
    QTest::newRow("blank last line")
        << QByteArrayLiteral("a\r\n\r\n") << QStringLiteral("a\r\n\r\n");
    QTest::newRow("CR then CR LF") << QByteArrayLiteral("a\r\r\n") << QStringLiteral("a\r\n\r\n");

    QTest::newRow("0x8160 is U+FF5E")
        << QByteArrayLiteral("\x81\x60") << QStringLiteral("\uFF5E\r\n");
    QTest::newRow("0x815C is U+2015")
        << QByteArrayLiteral("\x81\x5c") << QStringLiteral("\u2015\r\n");
    QTest::newRow("0x5C is backslash") << QByteArrayLiteral("\\") << QStringLiteral("\\\r\n");
    QTest::newRow("0x7E is tilde") << QByteArrayLiteral("~") << QStringLiteral("~\r\n");
    QTest::newRow("0xB1 is half-width ｱ")
        << QByteArrayLiteral("\xb1") << QStringLiteral("\uFF71\r\n");
    QTest::newRow("0x5C trail byte ソ")
        << QByteArrayLiteral("\x83\x5c") << QStringLiteral("ソ\r\n");
    QTest::newRow("0x8740 is ①") << QByteArrayLiteral("\x87\x40") << QStringLiteral("①\r\n");
    QTest::newRow("0xF040 is U+E000")
        << QByteArrayLiteral("\xf0\x40") << QStringLiteral("\uE000\r\n");
    QTest::newRow("NUL") << QByteArrayLiteral("a\0b") << QStringLiteral("a\0b\r\n");

    QTest::newRow("undecodable single bytes")
        << QByteArrayLiteral("\x80\xa0\xfd\xfe\xff")
        << kept(0x80) + kept(0xa0) + kept(0xfd) + kept(0xfe) + kept(0xff) + QStringLiteral("\r\n");
    QTest::newRow("lead byte then ASCII that is no trail")
        << QByteArrayLiteral("\x81<") << kept(0x81) + QStringLiteral("<\r\n");
    QTest::newRow("lead byte then 0x7F")
        << QByteArrayLiteral("\x81\x7f") << kept(0x81) + QStringLiteral("\x7f\r\n");
    QTest::newRow("unassigned pair 0x8540")
        << QByteArrayLiteral("\x85\x40") << kept(0x85) + QStringLiteral("@\r\n");
    QTest::newRow("the byte after a kept lead starts a pair")
        << QByteArrayLiteral("\x85\x82\xa0") << kept(0x85) + QStringLiteral("あ\r\n");
    QTest::newRow("lead byte before CR LF")
        << QByteArrayLiteral("\x82\r\na") << kept(0x82) + QStringLiteral("\r\na\r\n");
    QTest::newRow("lone lead byte at the end")
        << QByteArrayLiteral("a\x82") << QStringLiteral("a") + kept(0x82) + QStringLiteral("\r\n");
}

void TestDocumentFile::decodedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(codes(DecodeDocumentBytes(bytes)), codes(text));
}

void TestDocumentFile::encodedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("¥ is a reference, not the backslash it would read back as")
        << QStringLiteral("¥100") << QByteArrayLiteral("&#165;100\r\n");
    QTest::newRow("€ is a character reference")
        << QStringLiteral("€") << QByteArrayLiteral("&#8364;\r\n");
    QTest::newRow("reference between Japanese")
        << QStringLiteral("価格€100円")
        << QByteArrayLiteral("\x89\xbf\x8a\x69&#8364;100\x89\x7e\r\n");
    QTest::newRow("more references than room for two bytes each")
        << QString(100, QChar(0x20AC)) + QStringLiteral("😀")
        << QByteArray("&#8364;").repeated(100) + "&#128512;\r\n";
    QTest::newRow("emoji outside the BMP")
        << QStringLiteral("a😀b") << QByteArrayLiteral("a&#128512;b\r\n");
    QTest::newRow("lone high surrogate")
        << QString(QChar(char16_t(0xD83D))) << QByteArrayLiteral("&#55357;\r\n");
    QTest::newRow("high surrogate before ASCII")
        << QString(QChar(char16_t(0xD83D))) + QStringLiteral("a")
        << QByteArrayLiteral("&#55357;a\r\n");
    QTest::newRow("lone surrogate below the kept range")
        << kept(0x41) << QByteArrayLiteral("&#56385;\r\n");
    QTest::newRow("lone surrogate of a byte that decodes")
        << kept(0xb1) << QByteArrayLiteral("&#56497;\r\n");
    QTest::newRow("kept bytes U+DC80 U+DCFF")
        << kept(0x80) + kept(0xff) << QByteArrayLiteral("\x80\xff\r\n");
    QTest::newRow("kept byte before a duplicate takes the code that stays apart")
        << kept(0xee) + QStringLiteral("￢") << QByteArrayLiteral("\xee\xee\xf9\r\n");
    // An edit put them together: the user's A stays A, the kept byte is what a browser shows.
    QTest::newRow("kept lead byte before an A it would pair with")
        << kept(0x81) + QStringLiteral("A\r\n") << QByteArrayLiteral("&#65533;A\r\n");
    QTest::newRow("kept lead byte before a kept byte it would pair with")
        << kept(0x81) + kept(0x81) << QByteArrayLiteral("&#65533;\x81\r\n");
    QTest::newRow("kept lead byte before a character with no code")
        << kept(0x81) + QStringLiteral("€") << QByteArrayLiteral("\x81&#8364;\r\n");
    QTest::newRow("empty text writes nothing") << QString() << QByteArray();
    QTest::newRow("final CR LF is not doubled")
        << QStringLiteral("a\r\n") << QByteArrayLiteral("a\r\n");
    QTest::newRow("final LF gets CR LF") << QStringLiteral("a\n") << QByteArrayLiteral("a\n\r\n");
    QTest::newRow("NUL") << QStringLiteral("a\0b") << QByteArrayLiteral("a\0b\r\n");
}

void TestDocumentFile::encodedText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(hex(EncodeDocumentText(text)), hex(bytes));
}

void TestDocumentFile::newPageTemplateGetsFinalLineEnd()
{
    const QString page = markup::NewPageTemplate();
    QCOMPARE(EncodeCp932(page).size(), 127);
    const QByteArray saved = EncodeDocumentText(page);
    QCOMPARE(saved.size(), 129);
    QVERIFY(saved.endsWith("</HTML>\r\n"));
}

void TestDocumentFile::decodeMatchesIconv()
{
    Iconv decoder("UTF-16LE", "CP932");
    Iconv encoder("CP932", "UTF-16LE");
    QVERIFY2(decoder.isValid() && encoder.isValid(), "iconv has no CP932");
    auto fromUtf16 = [](const QByteArray& utf16) {
        return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
    };
    auto toUtf16 = [](const QString& text) {
        return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };

    QStringList faults;
    // Where iconv decodes, the same character, and saving it writes what iconv writes.
    // Where it does not, the bytes come back unchanged.
    auto check = [&](const QByteArray& bytes, const QString& otherwise) {
        const QString ours = DecodeCp932(bytes);
        if (const std::optional<QByteArray> theirs = decoder.convert(bytes)) {
            if (ours != fromUtf16(*theirs))
                faults += hex(bytes) + QStringLiteral(" decodes to ") + codes(ours);
            else if (EncodeCp932(ours) != encoder.convert(toUtf16(ours)))
                faults += hex(bytes) + QStringLiteral(" saves as ") + hex(EncodeCp932(ours));
        } else {
            if (ours != otherwise)
                faults += hex(bytes) + QStringLiteral(" undecodable gives ") + codes(ours);
            else if (EncodeCp932(ours) != bytes)
                faults +=
                    hex(bytes) + QStringLiteral(" undecodable saves as ") + hex(EncodeCp932(ours));
        }
    };

    for (int first = 0; first < 256; ++first) {
        const QByteArray single(1, char(first));
        check(single, kept(first));
        if (decoder.convert(single))
            continue;
        for (int second = 0; second < 256; ++second)
            check(single + char(second), kept(first) + DecodeCp932(QByteArray(1, char(second))));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u"; ")));
}

void TestDocumentFile::encodeMatchesIconv()
{
    Iconv encoder("CP932", "UTF-16LE");
    Iconv decoder("UTF-16LE", "CP932");
    QVERIFY2(encoder.isValid() && decoder.isValid(), "iconv has no CP932");

    QStringList faults;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char16_t unit = char16_t(c);
        const QByteArrayView utf16(reinterpret_cast<const char*>(&unit), 2);
        const QByteArray reference = "&#" + QByteArray::number(uint(c)) + ';';
        // iconv's code where it reads back as the same character, or as a pair: 〜 U+301C
        // writes 81 60, which reads back as ～ U+FF5E. A single byte that reads back as another
        // character is no code of it (U+00A5 would come back as a backslash): the reference.
        const std::optional<QByteArray> code = encoder.convert(utf16);
        const std::optional<QByteArray> back = code ? decoder.convert(*code) : std::nullopt;
        const bool roundTrips = back == utf16.toByteArray();
        const bool pair = code && code->size() == 2 && back && back->size() == 2;
        const QByteArray expected = roundTrips || pair ? *code : reference;
        const QByteArray ours = EncodeCp932(QStringView(&unit, 1));
        if (ours != expected)
            faults += QStringLiteral("U+%1 saves as %2").arg(uint(c), 4, 16).arg(hex(ours));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u"; ")));
}

void TestDocumentFile::duplicateCodesSaveAsTheyWere_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // 纊 in the NEC-selected IBM rows and the IBM ones, ∵ in NEC row 13 and in row 2, ¬ in
    // both, each way round; a page saved by Windows keeps none of them apart.
    QTest::newRow("纊 ED 40, then FA 5C") << QByteArray("\xed\x40\xfa\x5c\r\n");
    QTest::newRow("∵ 81 E6, then 87 9A, then 81 E6") << QByteArray("\x81\xe6\x87\x9a\x81\xe6\r\n");
    QTest::newRow("¬ EE F9 after a kept lead byte") << QByteArray("\x81\r\n\xee\xf9\x81\xca\r\n");
}

void TestDocumentFile::duplicateCodesSaveAsTheyWere()
{
    QFETCH(QByteArray, bytes);
    const documents::Page page = documents::DecodePage(bytes);
    QCOMPARE(page.format.encoding, PageEncoding::Cp932);
    QCOMPARE(hex(documents::EncodePage(page.text, page.format)), hex(bytes));
    // Without the choices the code page's own normalisation: the same text read back.
    QCOMPARE(DecodeCp932(EncodeCp932(page.text)), page.text);
}

void TestDocumentFile::keptByteStaysApart()
{
    // Every byte that is kept, before every code of two bytes: saving gives the same text.
    QList<uchar> keptBytes;
    for (int b = 0; b < 256; ++b) {
        if (DecodeCp932(QByteArray(1, char(b))) == kept(uchar(b)))
            keptBytes += uchar(b);
    }
    QStringList faults;
    for (int code = 0x8000; code < 0x10000; ++code) {
        const char codeBytes[2] = {char(code >> 8), char(code & 0xFF)};
        const QByteArray pair(codeBytes, 2);
        if (DecodeCp932(pair).size() != 1)
            continue;
        for (const uchar b : keptBytes) {
            const QByteArray bytes = char(b) + pair;
            const QString text = DecodeCp932(bytes);
            if (text.front() != kept(b))
                continue; // b pairs with the lead byte: no kept byte here
            const QByteArray saved = EncodeCp932(text);
            if (DecodeCp932(saved) != text)
                faults += hex(bytes) + QStringLiteral(" saves as ") + hex(saved);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(": ") +
                                          faults.mid(0, 10).join(u"; ")));
}

void TestDocumentFile::readFailure_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("missing file") << QStringLiteral("missing.htm");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("below a regular file") << QStringLiteral("file.htm/x.htm");
}

void TestDocumentFile::readFailure()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("file.htm")), "<P>\r\n"));

    QCOMPARE(ReadDocumentFile(dir.filePath(name)).result, documents::ReadResult::Unreadable);
}

void TestDocumentFile::failedWriteLeavesFilesAlone_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("target is an existing folder") << QStringLiteral("folder");
    QTest::newRow("path through a regular file") << QStringLiteral("file.txt/x.htm");
    QTest::newRow("missing folder") << QStringLiteral("missing/x.htm");
}

void TestDocumentFile::failedWriteLeavesFilesAlone()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("file.txt"));
    const QString inFolder = dir.filePath(QStringLiteral("folder/keep.htm"));
    const QByteArray fileBytesBefore = QByteArrayLiteral("\x83\x5c\r\nold\r\n");
    const QByteArray inFolderBefore = QByteArrayLiteral("<P>\r\n");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeBytes(file, fileBytesBefore));
    QVERIFY(writeBytes(inFolder, inFolderBefore));
    const QStringList before = listing(dir.path());

    QVERIFY(!WriteDocumentFile(dir.filePath(name), QStringLiteral("new\r\n")));

    QCOMPARE(fileHex(file), hex(fileBytesBefore));
    QCOMPARE(fileHex(inFolder), hex(inFolderBefore));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    // No temporary file was left behind either.
    QCOMPARE(listing(dir.path()), before);
}

void TestDocumentFile::writeCutShortLeavesOldFile_data()
{
    QTest::addColumn<int>("length");

    // Through Qt's write buffer a short write turns up only in commit(); keep both sizes.
    QTest::newRow("just past the limit") << 6000;
    QTest::newRow("far past the limit") << 100000;
}

void TestDocumentFile::writeCutShortLeavesOldFile()
{
    QFETCH(int, length);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    const QByteArray old = QByteArrayLiteral("<P>\x83\x5c</P>\r\n");
    QVERIFY(writeBytes(path, old));

    bool written = true;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        written = WriteDocumentFile(path, QString(length, u'x'));
    }
    QVERIFY(!written);
    QCOMPARE(fileHex(path), hex(old));
    QCOMPARE(listing(dir.path()), QStringList{QStringLiteral("page.htm")});
}

void TestDocumentFile::saveReplacesLongerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, QByteArray(5000, 'x')));

    QVERIFY(WriteDocumentFile(path, QStringLiteral("<P>ソ</P>")));

    QCOMPARE(fileHex(path), hex("<P>\x83\x5c</P>\r\n"));
    QCOMPARE(listing(dir.path()), QStringList{QStringLiteral("page.htm")});
}

void TestDocumentFile::documentAtSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("opens");

    QTest::newRow("largest that opens") << documents::MaxDocumentBytes << true;
    QTest::newRow("one byte too many") << documents::MaxDocumentBytes + 1 << false;
}

void TestDocumentFile::documentAtSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, opens);

    const QByteArray line = QByteArrayLiteral("<P>\x83\x5c\x95\x5c\xb1</P>\r\n");
    QByteArray bytes = line.repeated(int(size / line.size()));
    bytes.append(QByteArray(size - bytes.size(), 'a'));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.htm"));
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(QFileInfo(path).size(), size);

    const documents::DocumentRead read = ReadDocumentFile(path);
    if (!opens) {
        QCOMPARE(read.result, documents::ReadResult::TooLarge);
        return;
    }
    QCOMPARE(read.result, documents::ReadResult::Read);
    const QString copy = dir.filePath(QStringLiteral("copy.htm"));
    QVERIFY(WriteDocumentFile(copy, read.text));
    QVERIFY2(fileHex(copy) == hex(bytes + "\r\n"), "the copy differs");
}

void TestDocumentFile::pageEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PageEncoding>("encoding");

    const QByteArray utf8 = QStringLiteral("<P>日本語</P>\n").toUtf8();
    QTest::newRow("byte-order mark")
        << QByteArray("\xef\xbb\xbf<P>\n") << PageEncoding::Utf8WithBom;
    QTest::newRow("byte-order mark, then bytes that are not UTF-8")
        << QByteArray("\xef\xbb\xbf\x93\xfa\n") << PageEncoding::Utf8WithBom;
    QTest::newRow("multi-byte UTF-8") << utf8 << PageEncoding::Utf8;
    QTest::newRow("ASCII, no declaration")
        << QByteArray("<HTML>\r\n<P>a</P>\r\n") << PageEncoding::Cp932;
    QTest::newRow("ASCII, meta charset UTF-8")
        << QByteArray("<HTML><HEAD><meta charset=\"UTF-8\"></HEAD>\n") << PageEncoding::Utf8;
    QTest::newRow("ASCII, meta charset=utf8 unquoted")
        << QByteArray("<META CHARSET=utf8>\n") << PageEncoding::Utf8;
    QTest::newRow("ASCII, http-equiv Content-Type charset=utf-8")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" "
                      "CONTENT=\"text/html; charset=utf-8\">\n")
        << PageEncoding::Utf8;
    QTest::newRow("ASCII, http-equiv charset=Shift_JIS")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" "
                      "CONTENT=\"text/html; charset=Shift_JIS\">\n")
        << PageEncoding::Cp932;
    QTest::newRow("ASCII, charset=utf-8 outside a meta tag")
        << QByteArray("<P>charset=utf-8</P>\n") << PageEncoding::Cp932;
    QTest::newRow("ASCII, declaration past the first 1,024 bytes")
        << QByteArray(1024, ' ') + "<meta charset=\"utf-8\">" << PageEncoding::Cp932;
    QTest::newRow("code page 932 Japanese 日本語")
        << QByteArray("<P>\x93\xfa\x96\x7b\x8c\xea</P>\r\n") << PageEncoding::Cp932;
    // ﾃｽ is C3 BD, which is also UTF-8 for ý: the bytes alone cannot tell.
    QTest::newRow("half-width katakana ﾃｽ that are valid UTF-8")
        << QByteArray("\xc3\xbd\r\n") << PageEncoding::Utf8;
    QTest::newRow("half-width katakana ｱｲｳ that are not UTF-8")
        << QByteArray("\xb1\xb2\xb3\r\n") << PageEncoding::Cp932;
    QTest::newRow("invalid UTF-8") << QByteArray("a\xc3(b") << PageEncoding::Cp932;
    QTest::newRow("overlong UTF-8") << QByteArray("\xc0\xaf") << PageEncoding::Cp932;
    QTest::newRow("UTF-8 for a surrogate") << QByteArray("\xed\xa0\x80") << PageEncoding::Cp932;
    QTest::newRow("UTF-8 page with one invalid byte") << utf8 + '\xff' << PageEncoding::Cp932;
    QTest::newRow("UTF-8 page that declares Shift_JIS")
        << QStringLiteral("<meta charset=\"Shift_JIS\">日本語").toUtf8() << PageEncoding::Utf8;
    QTest::newRow("empty") << QByteArray() << PageEncoding::Cp932;

    const QByteArray euc = iconvFromUtf8("EUC-JP", QStringLiteral("<P>日本語のページ、ｶﾀｶﾅ</P>\n"));
    QTest::newRow("EUC-JP, meta charset")
        << "<meta charset=\"EUC-JP\">\n" + euc << PageEncoding::EucJp;
    QTest::newRow("EUC-JP, http-equiv x-euc-jp, any case")
        << "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=X-EUC-JP\">\n" + euc
        << PageEncoding::EucJp;
    QTest::newRow("EUC-JP, undeclared") << euc << PageEncoding::EucJp;
    QTest::newRow("EUC-JP, declared past the first 1,024 bytes: undeclared")
        << QByteArray(1024, ' ') + "<meta charset=\"euc-jp\">\n" + euc << PageEncoding::EucJp;
    QTest::newRow("EUC-JP that declares Shift_JIS")
        << "<meta charset=\"Shift_JIS\">\n" + euc << PageEncoding::Cp932;
    QTest::newRow("code page 932 Japanese that declares EUC-JP")
        << "<meta charset=\"euc-jp\">\n" + iconvFromUtf8("CP932", QStringLiteral("日本語"))
        << PageEncoding::Cp932;
    QTest::newRow("EUC-JP with a C1 control byte")
        << "<meta charset=\"euc-jp\">\x85" + euc << PageEncoding::Cp932;
    QTest::newRow("EUC-JP with a byte-order mark")
        << QByteArray("\xef\xbb\xbf<meta charset=\"euc-jp\">\n") << PageEncoding::Utf8WithBom;
    // 表 is C9 BD in EUC-JP, which is also UTF-8 for ɽ: the declaration decides.
    QTest::newRow("EUC-JP that is valid UTF-8 too")
        << "<meta charset=\"euc-jp\">" + iconvFromUtf8("EUC-JP", QStringLiteral("表"))
        << PageEncoding::EucJp;
    QTest::newRow("UTF-8 Japanese that declares EUC-JP")
        << QStringLiteral("<meta charset=\"euc-jp\">日本語").toUtf8() << PageEncoding::Utf8;
}

void TestDocumentFile::pageEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PageEncoding, encoding);

    QCOMPARE(platform::DetectPageEncoding(bytes), encoding);
}

void TestDocumentFile::undeclaredJapanese_data()
{
    QTest::addColumn<QString>("page");
    // False where the EUC-JP bytes read as code page 932 too (half-width katakana) and the
    // page is too short for the detector: in doubt, code page 932.
    QTest::addColumn<bool>("eucJpTold");

    QTest::newRow("a home page")
        << QStringLiteral(
               "<HTML>\n<HEAD>\n<TITLE>山田のホームページ</TITLE>\n</HEAD>\n<BODY>\n"
               "<H1>ようこそ！</H1>\n<P>このページでは、私の趣味の写真と日記を紹介しています。"
               "週末は近所の公園を散歩して、季節の花を撮っています。</P>\n"
               "<P><A HREF=\"diary.htm\">日記</A>｜<A HREF=\"photo.htm\">写真館</A>｜"
               "<A HREF=\"link.htm\">リンク集</A></P>\n<HR>\n<ADDRESS>ご意見・ご感想は"
               "<A HREF=\"mailto:yamada@example.jp\">メール</A>でどうぞ。</ADDRESS>\n"
               "</BODY>\n</HTML>\n")
        << true;
    QTest::newRow("a diary entry with NEC and IBM characters")
        << QStringLiteral(
               "<html><head><title>日記 ２００３年５月</title></head><body>\n"
               "<h2>①　連休の旅行</"
               "h2>\n<p>㈱○○観光のツアーで京都へ行きました。髙島屋で買い物をして、"
               "夜は﨑陽軒のシウマイを食べました。気温は２５℃、天気は晴れ。</p>\n"
               "<h2>②　仕事</h2>\n<p>来週から新しい部署に移ります。ⅰ）引き継ぎ、ⅱ）挨拶回り。</p>\n"
               "</body></html>\n")
        << true;
    QTest::newRow("half-width katakana")
        << QStringLiteral(
               "<HTML><HEAD><TITLE>ﾎｰﾑﾍﾟｰｼﾞ</TITLE></HEAD><BODY>\n"
               "<P>ｺﾝﾆﾁﾊﾞ! ﾜﾀｼﾉﾍﾟｰｼﾞﾍ ﾖｳｺｿ｡ ｹﾞｰﾑﾄ ｱﾆﾒﾉ ﾊﾅｼｦ ｼﾏｽ｡ ﾘﾝｸﾊ ﾌﾘｰﾃﾞｽ｡</P>\n"
               "<P>ﾒｰﾙﾊ ｺﾁﾗ: <A HREF=\"mailto:a@example.jp\">ﾒｰﾙ</A></P>\n</BODY></HTML>\n")
        << false;
    QTest::newRow("English with a Japanese title")
        << QStringLiteral(
               "<HTML><HEAD><TITLE>Links - リンク集</TITLE></HEAD><BODY>\n"
               "<UL>\n<LI><A HREF=\"http://www.example.com/\">Example</A>\n"
               "<LI><A HREF=\"http://www.example.org/\">Another site</A>\n</UL>\n</BODY></HTML>\n")
        << true;
    QTest::newRow("a table of kanji names")
        << QStringLiteral(
               "<TABLE BORDER=1>\n<TR><TD>東京都</TD><TD>新宿区</TD><TD>西新宿</TD></TR>\n"
               "<TR><TD>大阪府</TD><TD>大阪市</TD><TD>北区梅田</TD></TR>\n"
               "<TR><TD>北海道</TD><TD>札幌市</TD><TD>中央区</TD></TR>\n</TABLE>\n")
        << true;
    QTest::newRow("one word 日記") << QStringLiteral("<P>日記</P>\n") << true;
    QTest::newRow("one word 更新, ｹｹｿｷ in code page 932")
        << QStringLiteral("<P>更新</P>\n") << false;
}

void TestDocumentFile::undeclaredJapanese()
{
    QFETCH(QString, page);
    QFETCH(bool, eucJpTold);
    QString crLf = page;
    crLf.replace(u'\n', QStringLiteral("\r\n"));

    // The same page in each encoding is read in that encoding; a code page 932 page never as
    // EUC-JP, even where its bytes are valid EUC-JP too.
    for (const QString& text : {page, crLf}) {
        const QByteArray sjis = EncodeCp932(text);
        const QByteArray euc = platform::EncodeEucJp(text);
        QVERIFY(!sjis.contains("&#") && !euc.contains("&#"));
        QCOMPARE(platform::DetectPageEncoding(sjis), PageEncoding::Cp932);
        QCOMPARE(platform::DetectPageEncoding(text.toUtf8()), PageEncoding::Utf8);
        if (!eucJpTold) {
            QCOMPARE(platform::DetectPageEncoding(euc), PageEncoding::Cp932);
            continue;
        }
        QCOMPARE(platform::DetectPageEncoding(euc), PageEncoding::EucJp);
        QCOMPARE(codes(documents::DecodePage(euc).text), codes(platform::toCrLf(text)));
        QCOMPARE(hex(documents::EncodePage(documents::DecodePage(euc).text,
                                           documents::DecodePage(euc).format)),
                 hex(euc));
    }
}

void TestDocumentFile::declareCharset_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("declared");

    QTest::newRow("meta charset")
        << QStringLiteral("<head><meta charset=\"Shift_JIS\"><title>日本</title>")
        << QStringLiteral("<head><meta charset=\"EUC-JP\"><title>日本</title>");
    QTest::newRow("http-equiv, capitals, after Japanese")
        << QStringLiteral(
               "<TITLE>日本語</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
               "charset=x-sjis\">")
        << QStringLiteral("<TITLE>日本語</TITLE><META "
                          "HTTP-EQUIV=\"Content-Type\" "
                          "CONTENT=\"text/html; "
                          "charset=EUC-JP\">");
    QTest::newRow("both kinds, each named again")
        << QStringLiteral("<meta charset=utf-8><meta http-equiv=content-type "
                          "content='text/html;charset=utf-8'>")
        << QStringLiteral("<meta charset=EUC-JP><meta http-equiv=content-type "
                          "content='text/html;charset=EUC-JP'>");
    QTest::newRow("none: added after <HEAD>, in capitals")
        << QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>表</TITLE>\r\n</HEAD>")
        << QStringLiteral("<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" "
                          "CONTENT=\"text/html; charset=EUC-JP\">\r\n<TITLE>表</TITLE>\r\n"
                          "</HEAD>");
    QTest::newRow("none: after <head lang=ja>")
        << QStringLiteral("<head lang=ja><title>x</title>")
        << QStringLiteral("<head lang=ja>\r\n<meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=EUC-JP\"><title>x</title>");
    QTest::newRow("no <head>: after <html>") << QStringLiteral("<html>\r\n<p>x")
                                             << QStringLiteral("<html>\r\n<meta "
                                                               "http-equiv=\"Content-Type\" "
                                                               "content=\"text/html; "
                                                               "charset=EUC-JP\">\r\n<p>x");
    QTest::newRow("<header> is no <head>; charset= outside a meta tag stays")
        << QStringLiteral("<header>charset=utf-8</header>")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=EUC-JP\">\r\n<header>charset=utf-8</header>");
}

void TestDocumentFile::declareCharset()
{
    QFETCH(QString, page);
    QFETCH(QString, declared);
    const QString ours = pages::DeclareCharset(page, QStringLiteral("EUC-JP"));
    QCOMPARE(ours, declared);
    // Read as a browser would, the page now says EUC-JP.
    const QByteArray bytes = platform::EncodeEucJp(ours);
    if (platform::IsEucJp(bytes))
        QCOMPARE(platform::DetectPageEncoding(bytes), PageEncoding::EucJp);
}

void TestDocumentFile::unencodableCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PageEncoding>("encoding");
    QTest::addColumn<QStringList>("listed");

    const QString text = QStringLiteral("〜€①€😀¥漢ｶ") + kept(0x81);
    QTest::newRow("code page 932")
        << text << PageEncoding::Cp932
        << QStringList{QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral("¥")};
    QTest::newRow("EUC-JP holds ①")
        << text << PageEncoding::EucJp
        << QStringList{QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral("¥")};
    QTest::newRow("UTF-8 holds all") << text << PageEncoding::Utf8 << QStringList{};
    QTest::newRow("a lone surrogate") << QString(QChar(0xd800)) << PageEncoding::Utf8WithBom
                                      << QStringList{QString(QChar(0xd800))};
}

void TestDocumentFile::unencodableCharacters()
{
    QFETCH(QString, text);
    QFETCH(PageEncoding, encoding);
    QFETCH(QStringList, listed);
    QCOMPARE(pages::UnencodableCharacters(text, encoding), listed);
}

void TestDocumentFile::utf8RoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("at"); // where the typed text goes in; -1: nothing typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray lf = QStringLiteral("<P>日本語</P>\n<P>ページ</P>\n").toUtf8();
    const QByteArray crLf = QStringLiteral("<P>日本語</P>\r\n<P>ページ</P>\r\n").toUtf8();
    QTest::newRow("LF lines") << lf << -1 << QString() << lf;
    QTest::newRow("CR LF lines") << crLf << -1 << QString() << crLf;
    QTest::newRow("byte-order mark")
        << "\xef\xbb\xbf" + lf << -1 << QString() << "\xef\xbb\xbf" + lf;
    QTest::newRow("no final line end")
        << QStringLiteral("<P>日本</P>\n<P>語").toUtf8() << -1 << QString()
        << QStringLiteral("<P>日本</P>\n<P>語").toUtf8();
    QTest::newRow("U+FEFF after the byte-order mark")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf<P>\n") << -1 << QString()
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf<P>\n");
    QTest::newRow("lone LF in a CR LF page")
        << QStringLiteral("<PRE>日\n本</PRE>\r\n").toUtf8() << -1 << QString()
        << QStringLiteral("<PRE>日\n本</PRE>\r\n").toUtf8();
    QTest::newRow("byte-order mark and a byte that is not UTF-8")
        << QByteArray("\xef\xbb\xbf<P>\xff</P>\n") << -1 << QString()
        << QByteArray("\xef\xbb\xbf<P>\xff</P>\n");
    QTest::newRow("a line typed into an LF page is written with LF")
        << lf << 0 << QStringLiteral("<H1>見出し</H1>\r\n")
        << QStringLiteral("<H1>見出し</H1>\n").toUtf8() + lf;
    QTest::newRow("a line typed into a CR LF page is written with CR LF")
        << crLf << 0 << QStringLiteral("<H1>見出し</H1>\r\n")
        << QStringLiteral("<H1>見出し</H1>\r\n").toUtf8() + crLf;
    QTest::newRow("日本語 typed into an ASCII page that declares UTF-8")
        << QByteArray("<meta charset=\"utf-8\">\n<P></P>\n") << 27 << QStringLiteral("日本語")
        << QStringLiteral("<meta charset=\"utf-8\">\n<P>日本語</P>\n").toUtf8();
    QTest::newRow("characters code page 932 cannot hold are no references")
        << lf << 3 << QStringLiteral("€😀¥")
        << QStringLiteral("<P>€😀¥日本語</P>\n<P>ページ</P>\n").toUtf8();
}

void TestDocumentFile::utf8RoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, bytes));
    documents::DocumentRead read = ReadDocumentFile(path);
    QCOMPARE(read.result, documents::ReadResult::Read);
    QVERIFY(read.format.encoding != PageEncoding::Cp932);
    // The byte-order mark is no character of the text.
    QCOMPARE(read.text.startsWith(QChar(0xFEFF)), bytes.startsWith("\xef\xbb\xbf\xef\xbb\xbf"));
    if (at >= 0)
        read.text.insert(at, typed);

    QVERIFY(WriteDocumentFile(path, read.text, read.format));
    QCOMPARE(fileHex(path), hex(saved));
    // Read again, it is the same text in the same format.
    const documents::DocumentRead again = ReadDocumentFile(path);
    QCOMPARE(codes(again.text), codes(read.text));
    QVERIFY(again.format == read.format);
}

void TestDocumentFile::utf8KeptBytesJoinedByAnEdit()
{
    // E3 and 81 82 were apart (a line end between them was deleted): together they would be
    // あ, a character the user never saw. The first kept byte gives way.
    QCOMPARE(hex(platform::EncodeUtf8(kept(0xe3) + kept(0x81) + kept(0x82))),
             hex("&#65533;\x81\x82"));
    QCOMPARE(hex(platform::EncodeUtf8(kept(0xe3) + QStringLiteral("A"))), hex("\xe3"
                                                                              "A"));
}

void TestDocumentFile::eucJpMatchesIconv()
{
    // No table of the browsers' EUC-JP is at hand, but glibc holds every part of it: JIS X 0208
    // with NEC row 13 as EUC-JP-MS has them, the NEC-selected IBM extensions (rows 89 to 92) as
    // code page 932 has them at ED 40 to EE FC, and JIS X 0212 as glibc's EUC-JP has it.
    Iconv eucJpMs("UTF-16LE", "EUC-JP-MS");
    Iconv cp932("UTF-16LE", "CP932");
    Iconv eucJp("UTF-16LE", "EUC-JP");
    QVERIFY2(eucJpMs.isValid() && cp932.isValid() && eucJp.isValid(), "iconv lacks a table");
    auto one = [](const std::optional<QByteArray>& utf16) {
        return utf16 && utf16->size() == 2
                   ? QString(reinterpret_cast<const QChar*>(utf16->constData()), 1)
                   : QString();
    };
    QStringList faults;
    int characters = 0;
    // Where the table has a character, that one, and saving it (with the code it came in)
    // gives the same bytes; elsewhere each byte is kept, and saving gives them back.
    auto check = [&](const QByteArray& bytes, const QString& expected) {
        const QString ours = platform::DecodeEucJp(bytes);
        if (!expected.isEmpty()) {
            ++characters;
            if (ours != expected)
                faults += hex(bytes) + QStringLiteral(" decodes to ") + codes(ours);
        } else {
            QString allKept;
            for (const char b : bytes)
                allKept += kept(uchar(b));
            if (ours != allKept)
                faults += hex(bytes) + QStringLiteral(" undecodable gives ") + codes(ours);
        }
        const QByteArray saved = platform::EncodeEucJp(ours, platform::EucJpCodeChoices(bytes));
        if (saved != bytes)
            faults += hex(bytes) + QStringLiteral(" saves as ") + hex(saved);
        if (platform::DecodeEucJp(platform::EncodeEucJp(ours)) != ours)
            faults += hex(bytes) + QStringLiteral(" does not read back without its code");
    };
    for (int b = 0; b < 0x80; ++b)
        check(QByteArray(1, char(b)), QString(QChar(b)));
    for (int t = 0xA1; t <= 0xDF; ++t)
        check(QByteArray("\x8e") + char(t), QString(QChar(0xFF61 + t - 0xA1)));
    for (int row = 0xA1; row <= 0xFE; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            const char pair[2] = {char(row), char(cell)};
            QString expected;
            if (row <= 0xF4) {
                expected = one(eucJpMs.convert(QByteArrayView(pair, 2)));
            } else if (row >= 0xF9 && row <= 0xFC) {
                const int pointer = (row - 0xA1) * 94 + (cell - 0xA1);
                const char sjis[2] = {char(pointer / 188 + 0xC1),
                                      char(pointer % 188 + (pointer % 188 < 0x3F ? 0x40 : 0x41))};
                expected = one(cp932.convert(QByteArrayView(sjis, 2)));
            }
            check(QByteArray(pair, 2), expected);
            const char triple[3] = {'\x8f', char(row), char(cell)};
            check(QByteArray(triple, 3), one(eucJp.convert(QByteArrayView(triple, 3))));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u"; ")));
    // ASCII, JIS X 0208 with its extensions, the half-width katakana and JIS X 0212.
    QVERIFY2(characters > 13000, qPrintable(QString::number(characters)));
}

void TestDocumentFile::eucJpAsBrowsersReadIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("〜 A1 C1 is ～ U+FF5E, ‖ A1 C2 is ∥ U+2225")
        << QByteArray("\xa1\xc1\xa1\xc2") << QStringLiteral("\uff5e\u2225");
    QTest::newRow("NEC row 13: ① AD A1, ㈱ AD EA, № AD E2")
        << QByteArray("\xad\xa1\xad\xea\xad\xe2") << QStringLiteral("①㈱№");
    QTest::newRow("IBM extensions: 纊 F9 A1, ⅰ FC F1")
        << QByteArray("\xf9\xa1\xfc\xf1") << QStringLiteral("纊ⅰ");
    QTest::newRow("JIS X 0212 ～ 8F A2 B7 and ¦ 8F A2 C3")
        << QByteArray("\x8f\xa2\xb7\x8f\xa2\xc3") << QStringLiteral("～¦");
    // An error takes the byte after its lead unless that byte is ASCII, as in a browser.
    QTest::newRow("lead at the end") << QByteArray("a\xa4") << u'a' + kept(0xa4);
    QTest::newRow("lead before ASCII") << QByteArray("\xa4<") << kept(0xa4) + u'<';
    QTest::newRow("lead before a C1 byte: one error")
        << QByteArray("\xa4\x80\xa4\xa2") << kept(0xa4) + kept(0x80) + QStringLiteral("あ");
    QTest::newRow("unassigned pair A9 A1 is one error, then 亜 B0 A1")
        << QByteArray("\xa9\xa1\xb0\xa1") << kept(0xa9) + kept(0xa1) + QStringLiteral("亜");
    QTest::newRow("SS2 before a byte that is no katakana")
        << QByteArray("\x8e\xe0\xa4\xa2") << kept(0x8e) + kept(0xe0) + QStringLiteral("あ");
    QTest::newRow("SS3 with an unassigned pair, then 亜")
        << QByteArray("\x8f\xa1\xa1\xb0\xa1")
        << kept(0x8f) + kept(0xa1) + kept(0xa1) + QStringLiteral("亜");
    QTest::newRow("SS3 and a row byte before ASCII") << QByteArray("\x8f\xb0"
                                                                   "A")
                                                     << kept(0x8f) + kept(0xb0) + u'A';
    QTest::newRow("SS3 before ASCII") << QByteArray("\x8f"
                                                    "A")
                                      << kept(0x8f) + u'A';
    QTest::newRow("bytes that start nothing")
        << QByteArray("\x80\xa0\xff\xa4\xa2") << kept(0x80) + kept(0xa0) + kept(0xff) + u'あ';
}

void TestDocumentFile::eucJpAsBrowsersReadIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString ours = platform::DecodeEucJp(bytes);
    QCOMPARE(codes(ours), codes(text));
    QCOMPARE(hex(platform::EncodeEucJp(ours, platform::EucJpCodeChoices(bytes))), hex(bytes));
    const bool keptAny = std::any_of(ours.begin(), ours.end(), [](QChar c) {
        return c.unicode() >= 0xdc80 && c.unicode() <= 0xdcff;
    });
    QCOMPARE(platform::IsEucJp(bytes), !keptAny);
}

void TestDocumentFile::eucJpKeptBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("kept A0 FF and a C1 byte")
        << kept(0xa0) + kept(0xff) + kept(0x85) << QByteArray("\xa0\xff\x85");
    QTest::newRow("kept SS2 before ASCII") << kept(0x8e) + u'A'
                                           << QByteArray("\x8e"
                                                         "A");
    QTest::newRow("kept lead before a line end")
        << kept(0xb0) + QStringLiteral("\r\n") << QByteArray("\xb0\r\n");
    // An edit put a character after a kept byte that would pair with it: the byte gives way.
    QTest::newRow("kept B0 before 亜 B0A1")
        << kept(0xb0) + QStringLiteral("亜") << QByteArray("&#65533;\xb0\xa1");
    QTest::newRow("kept SS3 before 亜: 8F B0 A1 is 丂")
        << kept(0x8f) + QStringLiteral("亜") << QByteArray("&#65533;\xb0\xa1");
    QTest::newRow("kept SS3 and B0 before 亜: both would join it")
        << kept(0x8f) + kept(0xb0) + QStringLiteral("亜") << QByteArray("&#65533;&#65533;\xb0\xa1");
    // Two kept bytes that an edit brings together: A4 A2 would read as あ.
    QTest::newRow("kept A4 and A2 brought together")
        << kept(0xa4) + kept(0xa2) << QByteArray("&#65533;\xa2");
    QTest::newRow("kept A9 A1, an error of two bytes, stays before 亜")
        << kept(0xa9) + kept(0xa1) + QStringLiteral("亜") << QByteArray("\xa9\xa1\xb0\xa1");
    QTest::newRow("kept lead whose error would take the first byte of 亜")
        << kept(0xa4) + kept(0x80) + kept(0xa4) + QStringLiteral("亜")
        << QByteArray("\xa4\x80&#65533;\xb0\xa1");
    QTest::newRow("a lone high surrogate at the end of the text")
        << QStringLiteral("日") + QChar(0xd800) << QByteArray("\xc6\xfc&#55296;");
    QTest::newRow("a lone surrogate that is no kept byte")
        << QString(QChar(0xdc41)) << QByteArray("&#56385;");
    QTest::newRow("characters EUC-JP cannot hold; ¥ and ‾ would read back as \\ and ~")
        << QStringLiteral("€¥‾😀") << QByteArray("&#8364;&#165;&#8254;&#128512;");
    QTest::newRow("〜 − ‖ ¢ £ ¬ — in the codes of the characters that look the same")
        << QStringLiteral("\u301c\u2212\u2016\u00a2\u00a3\u00ac\u2014")
        << QByteArray("\xa1\xc1\xa1\xdd\xa1\xc2\xa1\xf1\xa1\xf2\xa2\xcc\xa1\xbd");
    QTest::newRow("① ㈱ and the IBM extension 纊 as a browser writes them")
        << QStringLiteral("①㈱纊") << QByteArray("\xad\xa1\xad\xea\xf9\xa1");
}

void TestDocumentFile::eucJpKeptBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    QCOMPARE(hex(platform::EncodeEucJp(text)), hex(saved));
}

void TestDocumentFile::eucJpPages_data()
{
    QTest::addColumn<QString>("page"); // the page's text, made EUC-JP by iconv
    QTest::addColumn<PageEncoding>("encoding");
    QTest::addColumn<int>("at"); // where the typed text goes in; -1: nothing typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // the text expected in the saved file, EUC-JP by iconv

    const QString lf =
        QStringLiteral("<meta charset=\"euc-jp\">\n<P>日本語のページ、ｶﾀｶﾅ〜</P>\n<P>表</P>\n");
    const QString crLf = QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" "
                                        "CONTENT=\"text/html; charset=x-euc-jp\">\r\n<P>日本</P>");
    QTest::newRow("LF lines") << lf << PageEncoding::EucJp << -1 << QString() << lf;
    QTest::newRow("CR LF lines, no final line end")
        << crLf << PageEncoding::EucJp << -1 << QString() << crLf;
    QTest::newRow("JIS X 0212 鷗 and ～ kept as they come")
        << lf + QStringLiteral("<P>森鷗外～</P>\n") << PageEncoding::EucJp << -1 << QString()
        << lf + QStringLiteral("<P>森鷗外～</P>\n");
    QTest::newRow("a line typed into an LF page is written with LF")
        << lf << PageEncoding::EucJp << 0 << QStringLiteral("<H1>見出し</H1>\r\n")
        << QStringLiteral("<H1>見出し</H1>\n") + lf;
    QTest::newRow("a character EUC-JP cannot hold becomes a reference")
        << crLf << PageEncoding::EucJp << int(crLf.size()) << QStringLiteral("€")
        << crLf + QStringLiteral("&#8364;");
    const QString ascii = QStringLiteral("<meta charset=\"euc-jp\">\n<P></P>\n");
    QTest::newRow("日本語 typed into an ASCII page that declares EUC-JP")
        << ascii << PageEncoding::EucJp << 28 << QStringLiteral("日本語ｶﾅ")
        << QStringLiteral("<meta charset=\"euc-jp\">\n<P>日本語ｶﾅ</P>\n");
    // Without the declaration the detector tells EUC-JP by the text.
    const QString undeclared = QStringLiteral("<P>日本語のページ、ｶﾀｶﾅ〜</P>\r\n<P>鷗</P>\r\n");
    QTest::newRow("undeclared") << undeclared << PageEncoding::EucJp << -1 << QString()
                                << undeclared;
    QTest::newRow("undeclared, 日本 typed: written in EUC-JP")
        << undeclared << PageEncoding::EucJp << 3 << QStringLiteral("日本")
        << QStringLiteral("<P>日本日本語のページ、ｶﾀｶﾅ〜</P>\r\n<P>鷗</P>\r\n");
}

void TestDocumentFile::eucJpPages()
{
    QFETCH(QString, page);
    QFETCH(PageEncoding, encoding);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    const QByteArray bytes = iconvFromUtf8("EUC-JP", page);
    QVERIFY(!bytes.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, bytes));
    documents::DocumentRead read = ReadDocumentFile(path);
    QCOMPARE(read.result, documents::ReadResult::Read);
    QCOMPARE(read.format.encoding, encoding);
    // Readable, with CR LF line ends in the document.
    // iconv writes 〜 U+301C as A1 C1, which browsers read as ～ U+FF5E.
    QString shown = page;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"))
        .replace(u'\u301c', u'\uff5e');
    if (encoding == PageEncoding::EucJp)
        QCOMPARE(codes(read.text), codes(shown));
    if (at >= 0)
        read.text.insert(at, typed);

    QVERIFY(WriteDocumentFile(path, read.text, read.format));
    QCOMPARE(fileHex(path), hex(iconvFromUtf8("EUC-JP", saved)));
    const documents::DocumentRead again = ReadDocumentFile(path);
    QVERIFY(again.format == read.format);
}

void TestDocumentFile::saveKeepsWhatTheFileHad_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("sameInode"); // written in place

    QTest::newRow("own file 0640") << QStringLiteral("0640") << true << false;
    QTest::newRow("through a symbolic link") << QStringLiteral("symlink") << true << false;
    QTest::newRow("hard link: both names get the new text")
        << QStringLiteral("hard link") << true << true;
    QTest::newRow("extended attribute") << QStringLiteral("xattr") << true << true;
    QTest::newRow("setuid 4755") << QStringLiteral("4755") << true << false;
    QTest::newRow("setuid 4755 with a hard link")
        << QStringLiteral("4755 hard link") << true << true;
    QTest::newRow("root saves another user's file")
        << QStringLiteral("other owner") << true << true;
    QTest::newRow("no write permission bit, root too") << QStringLiteral("0444") << false << true;
    QTest::newRow("another user saves a writable file")
        << QStringLiteral("as nobody") << true << true;
    QTest::newRow("another user, read-only folder, writable file")
        << QStringLiteral("as nobody, read-only folder") << true << true;
    QTest::newRow("disk full in the middle of an in-place write")
        << QStringLiteral("disk full") << false << true;
}

void TestDocumentFile::saveKeepsWhatTheFileHad()
{
    QFETCH(QString, situation);
    QFETCH(bool, saved);
    QFETCH(bool, sameInode);

    const bool root = ::geteuid() == 0;
    const bool asNobody = situation.startsWith(QLatin1String("as nobody"));
    if ((asNobody || situation == QLatin1String("other owner")) && !root)
        QSKIP("needs root: the file goes to another user, or the save runs as another one");

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString folder = top.filePath(QStringLiteral("pages"));
    const QString cache = top.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(cache));
    qputenv("XDG_STATE_HOME", QFile::encodeName(cache));
    // Others may pass through, so that another user reaches the page.
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);

    const QString path = folder + QStringLiteral("/page.htm");
    const QString twin = folder + QStringLiteral("/twin.htm");
    const QByteArray old = QByteArrayLiteral("<P>old page\x83\x5c</P>\r\n");
    QByteArray bytes = QByteArrayLiteral("<P>new \x95\x5c</P>\r\n");
    QVERIFY(writeBytes(path, old));
    const QByteArray name = QFile::encodeName(path);
    QString saveAt = path;

    if (situation == QLatin1String("0640")) {
        QCOMPARE(::chmod(name.constData(), 0640), 0);
    } else if (situation == QLatin1String("symlink")) {
        saveAt = folder + QStringLiteral("/link.htm");
        QVERIFY(QFile::link(path, saveAt));
    } else if (situation.contains(QLatin1String("hard link")) ||
               situation == QLatin1String("disk full")) {
        QCOMPARE(::link(name.constData(), QFile::encodeName(twin).constData()), 0);
    } else if (situation == QLatin1String("xattr")) {
        if (::setxattr(name.constData(), "user.quillmere", "kept", 4, 0) != 0)
            QSKIP("this file system takes no user extended attributes");
    } else if (situation == QLatin1String("other owner")) {
        QCOMPARE(::chown(name.constData(), Nobody, Nobody), 0);
    } else if (situation == QLatin1String("0444")) {
        QCOMPARE(::chmod(name.constData(), 0444), 0);
    } else if (asNobody) {
        QCOMPARE(::chmod(name.constData(), 0666), 0);
        QCOMPARE(::chown(QFile::encodeName(cache).constData(), Nobody, Nobody), 0);
        const mode_t folderMode = situation.contains(QLatin1String("read-only")) ? 0555 : 0777;
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    }
    if (situation.startsWith(QLatin1String("4755")))
        QCOMPARE(::chmod(name.constData(), 04755), 0);
    if (situation == QLatin1String("disk full"))
        bytes = QByteArray(100000, 'x');

    const FileState before = FileState::of(path);
    const QStringList listed = listing(folder);

    bool result = false;
    if (asNobody) {
        result = saveAsNobody(saveAt, bytes, cache);
    } else if (situation == QLatin1String("disk full")) {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        result = platform::SaveFileBytes(saveAt, bytes);
    } else {
        result = platform::SaveFileBytes(saveAt, bytes);
    }
    QCOMPARE(result, saved);

    const QByteArray expected = saved ? bytes : old;
    QCOMPARE(fileHex(path), hex(expected));
    if (situation.contains(QLatin1String("hard link")) || situation == QLatin1String("disk full"))
        QCOMPARE(fileHex(twin), hex(expected));
    if (situation == QLatin1String("symlink"))
        QVERIFY(QFileInfo(saveAt).isSymLink());

    const FileState after = FileState::of(path);
    if (sameInode)
        QCOMPARE(after.inode, before.inode);
    QCOMPARE(after.links, before.links);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.group, before.group);
    QCOMPARE(QString::number(after.mode, 8), QString::number(before.mode, 8));
    QCOMPARE(after.attribute, before.attribute);
    // No new file, no backup copy left anywhere.
    QCOMPARE(listing(folder), listed);
    QCOMPARE(listing(cache + QStringLiteral("/Quillmere/backup")), QStringList());
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void TestDocumentFile::initTestCase()
{
    QVERIFY(m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void TestDocumentFile::injectedFaults_data()
{
    QTest::addColumn<bool>("inPlace"); // a second hard link keeps the save in place
    QTest::addColumn<QString>("inject");
    QTest::addColumn<bool>("longer");      // the new bytes are longer than the old
    QTest::addColumn<bool>("keepsBackup"); // the old bytes cannot go back: the backup is named

    // In place: the backup is written (pwrite64 1, 2: copy and path; fsync 1-3), then the new
    // bytes (pwrite64 3), the cut (ftruncate) and the file's fsync (4).
    QTest::newRow("in place: the cut fails") << true << "ftruncate:error=EIO" << false << false;
    QTest::newRow("in place: the cut fails, longer")
        << true << "ftruncate:error=EIO" << true << false;
    QTest::newRow("in place: the file's fsync fails")
        << true << "fsync:error=EIO:when=4" << false << false;
    QTest::newRow("in place: every fsync fails") << true << "fsync:error=EIO" << false << false;
    QTest::newRow("in place: disk full at the new bytes")
        << true << "pwrite64:error=ENOSPC:when=3" << false << false;
    QTest::newRow("in place: every write after the backup fails")
        << true << "pwrite64:error=EIO:when=3+" << false << true;
    QTest::newRow("in place: the backup cannot be written")
        << true << "pwrite64:error=ENOSPC:when=1" << false << false;
    QTest::newRow("in place: killed before the cut")
        << true << "ftruncate:signal=KILL" << false << false;
    QTest::newRow("in place: killed before the file's fsync")
        << true << "fsync:signal=KILL:when=4" << false << false;
    QTest::newRow("in place: killed while the backup is written")
        << true << "pwrite64:signal=KILL:when=1" << false << false;
    QTest::newRow("in place: killed before the backup is marked whole")
        << true << "pwrite64:signal=KILL:when=2" << true << false;
    // Through a new file: its bytes (pwrite64 1), fsync 1, the rename, the folder's fsync 2.
    QTest::newRow("rename: disk full") << false << "pwrite64:error=ENOSPC" << true << false;
    QTest::newRow("rename: fsync fails") << false << "fsync:error=EIO:when=1" << false << false;
    QTest::newRow("rename: the rename fails") << false << "rename:error=EXDEV" << false << false;
    QTest::newRow("rename: the folder's fsync fails")
        << false << "fsync:error=EIO:when=2" << false << false;
    QTest::newRow("rename: killed before the rename")
        << false << "rename:signal=KILL" << false << false;
    QTest::newRow("rename: killed before the fsync")
        << false << "fsync:signal=KILL:when=1" << true << false;
}

void TestDocumentFile::injectedFaults()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, inject);
    QFETCH(bool, longer);
    QFETCH(bool, keepsBackup);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
    QDir(platform::StateFolder()).removeRecursively();

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    const QString twin = top.filePath(QStringLiteral("twin.htm"));
    const QByteArray old = QByteArrayLiteral("<P>old \x83\x5c line</P>\r\n").repeated(200);
    const QByteArray bytes =
        QByteArrayLiteral("<P>new \x95\x5c</P>\r\n").repeated(longer ? 400 : 20);
    QVERIFY(writeBytes(path, old));
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()),
                 0);

    QProcess saver;
    startSaverWithFault(saver, QStringLiteral(QM_SAVE_BYTES), inject, path);
    QVERIFY(saver.waitForStarted());
    saver.write(bytes);
    saver.closeWriteChannel();
    QVERIFY(saver.waitForFinished());
    // strace ends as the program it ran ended: killed too.
    const bool killed = saver.exitStatus() == QProcess::CrashExit;
    const int status = killed ? -1 : saver.exitCode();
    const QByteArray kept = saver.readAllStandardOutput().trimmed();
    QVERIFY2(killed || status == 0 || status == 1, saver.readAllStandardError());
    if (status == 0)
        QCOMPARE(fileHex(path), hex(bytes));
    if (status == 1)
        QCOMPARE(fileHex(path), hex(old));
    QCOMPARE(!kept.isEmpty(), keepsBackup);
    if (keepsBackup) // named in the message, and whole
        QCOMPARE(fileHex(QFile::decodeName(kept)), hex(old));

    // The next start puts back what a crash left torn. What holds the page's old bytes and
    // where it came from is the user's alone: the backup folder, the copy, the file naming the
    // page, and the torn bytes kept beside it.
    bool tornKept = false;
    for (const platform::LeftoverBackup& left : platform::FindLeftoverBackups()) {
        QCOMPARE(left.target, path);
        QVERIFY(isPrivate(QFileInfo(left.backup).path()));
        QVERIFY(isPrivate(left.backup));
        QVERIFY(isPrivate(left.backup.chopped(4) + QStringLiteral(".path")));
        QString torn;
        QVERIFY(platform::RestoreBackup(left, &torn));
        QVERIFY(isPrivate(torn));
        QCOMPARE(torn, path + QStringLiteral(".保存中断"));
        tornKept = true;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    file.close();
    QVERIFY2(now == old || now == bytes, qPrintable(fileHex(path)));
    if (inPlace)
        QCOMPARE(fileHex(twin), hex(now));

    // The next save leaves nothing of ours behind.
    const QByteArray next = QByteArrayLiteral("<P>next</P>\r\n");
    QVERIFY(platform::SaveFileBytes(path, next));
    QCOMPARE(fileHex(path), hex(next));
    QStringList expected{QStringLiteral("page.htm")};
    if (tornKept)
        expected += QStringLiteral("page.htm.保存中断");
    if (inPlace)
        expected += QStringLiteral("twin.htm");
    expected.sort();
    QCOMPARE(listing(top.path()), expected);
    QCOMPARE(listing(platform::StateFolder() + QStringLiteral("/backup")), QStringList());
}

void TestDocumentFile::longNamesSave_data()
{
    QTest::addColumn<int>("kana");
    QTest::addColumn<bool>("inPlace");
    // Three bytes a kana, and ".htm".
    QTest::newRow("250 bytes, new file") << 82 << false;
    QTest::newRow("250 bytes, in place") << 82 << true;
    QTest::newRow("253 bytes, over an old file") << 83 << false;
    // The backup copy's name is cut too.
    QTest::newRow("253 bytes, in place") << 83 << true;
}

void TestDocumentFile::longNamesSave()
{
    QFETCH(int, kana);
    QFETCH(bool, inPlace);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QString(kana, QChar(u'あ')) + QStringLiteral(".htm"));
    QVERIFY(QFile::encodeName(QFileInfo(path).fileName()).size() <= NAME_MAX);
    if (inPlace || kana == 83) {
        QVERIFY(writeBytes(path, "old\r\n"));
        if (inPlace)
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(top.filePath(QStringLiteral("twin"))).constData()),
                     0);
    }
    QVERIFY(WriteDocumentFile(path, QStringLiteral("<P>長い名前</P>")));
    QCOMPARE(fileHex(path), hex(EncodeDocumentText(QStringLiteral("<P>長い名前</P>"))));
}

void TestDocumentFile::linkChainToMissingFile()
{
    QTemporaryDir top;
    QVERIFY(top.isValid());
    // first -> second -> sub/last, which does not exist yet; the second link is relative.
    QVERIFY(QDir(top.path()).mkdir(QStringLiteral("sub")));
    const QString first = top.filePath(QStringLiteral("first.htm"));
    const QString second = top.filePath(QStringLiteral("second.htm"));
    const QString last = top.filePath(QStringLiteral("sub/last.htm"));
    QCOMPARE(::symlink("sub/last.htm", QFile::encodeName(second).constData()), 0);
    QVERIFY(QFile::link(second, first));

    QVERIFY(WriteDocumentFile(first, QStringLiteral("abc")));
    QVERIFY(QFileInfo(first).isSymLink());
    QVERIFY(QFileInfo(second).isSymLink());
    QCOMPARE(fileHex(last), hex("abc\r\n"));
}

void TestDocumentFile::newFileFollowsUmask_data()
{
    QTest::addColumn<QString>("umask");
    QTest::addColumn<uint>("mode");
    QTest::newRow("022") << "022" << 0644u;
    QTest::newRow("027") << "027" << 0640u;
    QTest::newRow("077") << "077" << 0600u;
}

void TestDocumentFile::newFileFollowsUmask()
{
    QFETCH(QString, umask);
    QFETCH(uint, mode);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("new.htm"));
    // The saver starts under the mask, as the program would.
    QProcess saver;
    saver.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("umask %1 && exec \"$0\" \"$1\"").arg(umask),
                 QStringLiteral(QM_SAVE_BYTES), path});
    QVERIFY(saver.waitForStarted());
    saver.write("<P>new</P>\r\n");
    saver.closeWriteChannel();
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitCode(), 0);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(mode, 8));
}

void TestDocumentFile::changeOnDiskSeen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("coarseTime"); // the file system keeps whole seconds only
    QTest::addColumn<platform::DiskChange>("seen");
    QTest::newRow("untouched") << "none" << false << platform::DiskChange::Same;
    QTest::newRow("replaced by a rename") << "rename" << false << platform::DiskChange::Changed;
    QTest::newRow("rewritten, same size") << "rewrite" << false << platform::DiskChange::Changed;
    QTest::newRow("rewritten within the same second, coarse time")
        << "rewrite" << true << platform::DiskChange::Changed;
    QTest::newRow("untouched, coarse time") << "none" << true << platform::DiskChange::Same;
    QTest::newRow("deleted") << "delete" << false << platform::DiskChange::Gone;
    // touch -d, cp -p, rsync -t --inplace: the change time still moves.
    QTest::newRow("rewritten, same size, time put back")
        << "rewrite, put back" << false << platform::DiskChange::Changed;
    QTest::newRow("same bytes written again, time put back")
        << "same bytes, put back" << false << platform::DiskChange::Same;
    QTest::newRow("mode changed, bytes the same") << "chmod" << false << platform::DiskChange::Same;
}

void TestDocumentFile::changeOnDiskSeen()
{
    QFETCH(QString, change);
    QFETCH(bool, coarseTime);
    QFETCH(platform::DiskChange, seen);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    const QByteArray name = QFile::encodeName(path);
    // Whole seconds, as FAT or an old file system gives them.
    const auto setCoarse = [&] {
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    };
    QVERIFY(writeBytes(path, "<P>one</P>\r\n"));
    if (coarseTime)
        QVERIFY(setCoarse());
    const documents::DocumentRead read = ReadDocumentFile(path);
    QCOMPARE(read.result, documents::ReadResult::Read);
    QVERIFY(read.stamp.known);

    if (change == QLatin1String("rename")) {
        const QString other = top.filePath(QStringLiteral("other.htm"));
        QVERIFY(writeBytes(other, "<P>one</P>\r\n"));
        QVERIFY(::rename(QFile::encodeName(other).constData(), name.constData()) == 0);
    } else if (change.startsWith(QLatin1String("rewrite")) ||
               change.startsWith(QLatin1String("same bytes"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(change.startsWith(QLatin1String("same")) ? "<P>one</P>\r\n"
                                                                     : "<P>two</P>\r\n"),
                 12);
        file.close();
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("chmod")) {
        QCOMPARE(::chmod(name.constData(), 0600), 0);
    }
    if (change.endsWith(QLatin1String("put back"))) {
        const timespec times[2] = {{read.stamp.seconds, read.stamp.nanoseconds},
                                   {read.stamp.seconds, read.stamp.nanoseconds}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        QCOMPARE(platform::StampFile(path).seconds, read.stamp.seconds);
        QCOMPARE(platform::StampFile(path).nanoseconds, read.stamp.nanoseconds);
    }
    if (coarseTime && change != QLatin1String("delete"))
        QVERIFY(setCoarse());
    QCOMPARE(platform::CompareWithDisk(read.stamp, path), seen);

    // A save makes the stamp of what it wrote.
    platform::SaveReport report;
    QVERIFY(WriteDocumentFile(path, QStringLiteral("<P>three</P>"), {}, &report));
    QCOMPARE(platform::CompareWithDisk(report.stamp, path), platform::DiskChange::Same);
}

namespace
{

// Holds each read of a marked file, or each opening of a marked folder, until it is let go
// (fanotify), and runs `between` once, at the first held call for which `now` says so, while
// that call waits: another program's write at an exact moment, without any timing. Needs the
// right to watch (root).
class HeldCalls
{
public:
    HeldCalls(const QString& path, uint64_t mask, std::function<bool()> now,
              std::function<void()> between)
        : m_now(std::move(now)), m_between(std::move(between))
    {
        m_fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_fan < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0 ||
            fanotify_mark(m_fan, FAN_MARK_ADD, mask, AT_FDCWD,
                          QFile::encodeName(path).constData()) != 0)
            return;
        m_thread = std::thread([this] { serve(); });
    }
    ~HeldCalls() { stop(); }
    bool isValid() const { return m_thread.joinable(); }
    bool ran() const { return m_ran; }
    // Lets every call go; after this nothing is held.
    void stop()
    {
        if (m_thread.joinable()) {
            const char byte = 0;
            (void)!::write(m_stop[1], &byte, 1);
            m_thread.join();
        }
        for (int* fd : {&m_fan, &m_stop[0], &m_stop[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

private:
    void serve()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(m_fan, buffer, sizeof buffer);
                auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = n; FAN_EVENT_OK(event, left);
                     event = FAN_EVENT_NEXT(event, left)) {
                    if (!m_ran && m_now()) {
                        m_between();
                        m_ran = true;
                    }
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    (void)!::write(m_fan, &allow, sizeof allow);
                    if (event->fd >= 0)
                        ::close(event->fd);
                }
            }
            if (fds[1].revents & POLLIN)
                return;
        }
    }

    std::function<bool()> m_now;
    std::function<void()> m_between;
    int m_fan = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_ran = false;
};

ino_t inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs the saver program on path with bytes as its input, under strace with its extra
// arguments; its exit status, or -1 when it did not end normally.
int runSaver(const QString& path, const QByteArray& bytes, const QStringList& straceArguments)
{
    QProcess saver;
    saver.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f")} + straceArguments +
                                              QStringList{QStringLiteral(QM_SAVE_BYTES), path});
    if (!saver.waitForStarted())
        return -1;
    saver.write(bytes);
    saver.closeWriteChannel();
    if (!saver.waitForFinished() || saver.exitStatus() != QProcess::NormalExit)
        return -1;
    return saver.exitCode();
}

bool haveStrace()
{
    return !QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty();
}

} // namespace

void TestDocumentFile::anotherWriteAtTheWorstMoment_data()
{
    QTest::addColumn<QString>("moment");
    QTest::newRow("between the read and the file's status") << "read";
    QTest::newRow("right after the rename of a save") << "rename";
}

void TestDocumentFile::anotherWriteAtTheWorstMoment()
{
    QFETCH(QString, moment);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    const QByteArray mine("<P>mine</P>\r\n");
    const QByteArray other("<P>another program's</P>\r\n");
    QVERIFY(writeBytes(path, "<P>old</P>\r\n"));
    const auto writeOther = [&] { QVERIFY(writeBytes(path, other)); };

    if (moment == QLatin1String("read")) {
        // The first read gets the old bytes; the other program writes before the next.
        int reads = 0;
        HeldCalls held(
            path, FAN_ACCESS_PERM, [&] { return ++reads == 2; }, writeOther);
        if (!held.isValid())
            QSKIP("cannot hold a file's reads here (fanotify needs root)");
        const documents::DocumentRead read = ReadDocumentFile(path);
        held.stop();
        QVERIFY(held.ran());
        QCOMPARE(read.result, documents::ReadResult::Read);
        // What was read is what the stamp says the file holds.
        QCOMPARE(platform::CompareWithDisk(read.stamp, path), platform::DiskChange::Same);
        QCOMPARE(EncodeDocumentText(read.text), other);
    } else {
        // The folder is opened to be synced once the new file has the page's name.
        const ino_t before = inodeOf(path);
        HeldCalls held(
            top.path(), FAN_OPEN_PERM | FAN_ONDIR, [&] { return inodeOf(path) != before; },
            writeOther);
        if (!held.isValid())
            QSKIP("cannot hold a folder's openings here (fanotify needs root)");
        platform::SaveReport report;
        QVERIFY(platform::SaveFileBytes(path, mine, &report));
        held.stop();
        QVERIFY(held.ran());
        QCOMPARE(fileHex(path), hex(other));
        QCOMPARE(platform::CompareWithDisk(report.stamp, path), platform::DiskChange::Changed);
    }
}

void TestDocumentFile::onlyOwnTemporariesRemoved()
{
    QDir(platform::StateFolder()).removeRecursively();
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, "<P>old</P>\r\n"));
    // A user's own hidden files, named as the program names its temporaries and backups.
    const QStringList users{QStringLiteral(".notes.qm-backup"),
                            QStringLiteral(".page.htm.qm-abc123"),
                            QStringLiteral(".page.htm.qm-Xy12Z9.bak")};
    for (const QString& name : users)
        QVERIFY(writeBytes(top.filePath(name), "the user's own\n"));
    QStringList expected = users + QStringList{QStringLiteral("page.htm")};
    expected.sort();

    // A save that a crash ends leaves its temporary; the next save removes that one only.
    if (haveStrace()) {
        QCOMPARE(runSaver(path, "<P>lost</P>\r\n",
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                           QStringLiteral("inject=rename:signal=KILL")}),
                 -1);
        QStringList left = listing(top.path());
        for (const QString& name : std::as_const(expected))
            left.removeOne(name);
        QCOMPARE(left.size(), 1);
        // The user puts a file of their own under the name the crash left.
        const QString own = top.filePath(QStringLiteral("own"));
        QVERIFY(writeBytes(own, "the user's own\n"));
        QCOMPARE(::rename(QFile::encodeName(own).constData(),
                          QFile::encodeName(top.filePath(left.first())).constData()),
                 0);
        expected += left.first();
        expected.sort();
    }
    QVERIFY(platform::SaveFileBytes(path, "<P>new</P>\r\n"));
    QCOMPARE(listing(top.path()), expected);
    for (const QString& name : std::as_const(expected)) {
        if (name != QLatin1String("page.htm"))
            QCOMPARE(fileHex(top.filePath(name)), hex("the user's own\n"));
    }
}

void TestDocumentFile::savesWhereCallsAreRefused_data()
{
    QTest::addColumn<QString>("inject");
    QTest::addColumn<QString>("page");
    // A FAT stick through FUSE keeps no modes: even the owner's chmod is refused.
    QTest::newRow("no modes kept (EPERM), over a page") << "fchmod:error=EPERM"
                                                        << "existing";
    QTest::newRow("no modes kept (EPERM), a new page") << "fchmod:error=EPERM"
                                                       << "new";
    QTest::newRow("no modes kept (EOPNOTSUPP), over a page") << "fchmod:error=EOPNOTSUPP"
                                                             << "existing";
    // Whether the page has attributes is not known: they are kept, in place.
    QTest::newRow("attributes cannot be listed") << "flistxattr:error=EIO"
                                                 << "attribute";
}

void TestDocumentFile::savesWhereCallsAreRefused()
{
    QFETCH(QString, inject);
    QFETCH(QString, page);
    if (!haveStrace())
        QSKIP("strace is not installed");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    if (page != QLatin1String("new"))
        QVERIFY(writeBytes(path, "<P>old</P>\r\n"));
    if (page == QLatin1String("attribute") &&
        ::setxattr(QFile::encodeName(path).constData(), "user.quillmere", "kept", 4, 0) != 0)
        QSKIP("this file system takes no user extended attributes");
    const FileState before = FileState::of(path);
    const QByteArray bytes("<P>new \x95\x5c</P>\r\n");

    QCOMPARE(runSaver(path, bytes,
                      {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                       QStringLiteral("inject=") + inject}),
             0);
    QCOMPARE(fileHex(path), hex(bytes));
    const FileState after = FileState::of(path);
    if (page == QLatin1String("attribute")) {
        QCOMPARE(after.attribute, QByteArray("kept"));
        QCOMPARE(after.inode, before.inode);
    }
    QStringList expected{QStringLiteral("page.htm")};
    QCOMPARE(listing(top.path()), expected);
}

void TestDocumentFile::savesOnFatThroughFuse()
{
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    const QString mkfs = QStandardPaths::findExecutable(
        QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (fusefat.isEmpty() || mkfs.isEmpty() || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("no FAT file system through FUSE here (fusefat, dosfstools, /dev/fuse)");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString image = top.filePath(QStringLiteral("stick.img"));
    const QString stick = top.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    QFile file(image);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(4 * 1024 * 1024));
    file.close();
    QCOMPARE(QProcess::execute(mkfs, {QStringLiteral("-n"), QStringLiteral("STICK"), image}), 0);
    if (QProcess::execute(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, stick}) !=
        0)
        QSKIP("cannot mount through FUSE here");
    const auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), stick});
    });

    // A new page, then over it: a FAT file system has no modes, and this one no chmod at all.
    const QString path = stick + QStringLiteral("/page.htm");
    QStringList expected = listing(stick); // fusefat lists the volume's label as a file
    expected += QStringLiteral("page.htm");
    expected.sort();
    for (const QByteArray& bytes :
         {QByteArray("<P>new \x95\x5c</P>\r\n"), QByteArray("<P>again</P>\r\n")}) {
        platform::SaveReport report;
        QVERIFY2(platform::SaveFileBytes(path, bytes, &report), qPrintable(fileHex(path)));
        QCOMPARE(fileHex(path), hex(bytes));
        QCOMPARE(platform::CompareWithDisk(report.stamp, path), platform::DiskChange::Same);
    }
    QCOMPARE(listing(stick), expected);
}

void TestDocumentFile::syncsAroundTheRename()
{
    if (!haveStrace())
        QSKIP("strace is not installed");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    const QString log = top.filePath(QStringLiteral("calls.log"));
    QVERIFY(writeBytes(path, "<P>old</P>\r\n"));
    QCOMPARE(runSaver(path, "<P>new</P>\r\n",
                      {QStringLiteral("-y"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                       QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2")}),
             0);
    // fsync(3</tmp/x/.page.htm.qm-AbC123>) = 0, rename(...) = 0, fsync(4</tmp/x>) = 0
    const QStringList calls = QString::fromUtf8(readFileBytes(log)).split(u'\n');
    qsizetype rename = -1, fileSynced = -1, folderSynced = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString& call = calls.at(i);
        if (call.contains(QLatin1String("rename")) && call.contains(QLatin1String("page.htm")))
            rename = i;
        else if (call.contains(QLatin1String("sync(")) &&
                 call.contains(QLatin1String("/.page.htm.qm-")) && rename < 0)
            fileSynced = i;
        else if (call.contains(QLatin1String("fsync(")) &&
                 call.contains(u'<' + top.path() + QLatin1String(">)")) && rename >= 0)
            folderSynced = i;
    }
    QVERIFY2(rename >= 0, qPrintable(calls.join(u'\n')));
    QVERIFY2(fileSynced >= 0 && fileSynced < rename, qPrintable(calls.join(u'\n')));
    QVERIFY2(folderSynced > rename, qPrintable(calls.join(u'\n')));
}

void TestDocumentFile::folderDefaultAclNotAdded()
{
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString path = top.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, "<P>old</P>\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Afterwards, the folder gives every new file in it an access list: user nobody may write.
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    struct Acl {
        quint32 version = 2;
        Entry entries[5] = {{0x01, 7, quint32(-1)},
                            {0x02, 7, Nobody},
                            {0x04, 5, quint32(-1)},
                            {0x10, 7, quint32(-1)},
                            {0x20, 5, quint32(-1)}};
    } acl;
    if (::setxattr(QFile::encodeName(top.path()).constData(), "system.posix_acl_default", &acl,
                   sizeof acl, 0) != 0)
        QSKIP("this file system takes no access lists");
    const FileState before = FileState::of(path);

    QVERIFY(platform::SaveFileBytes(path, "<P>new</P>\r\n"));
    QCOMPARE(fileHex(path), hex("<P>new</P>\r\n"));
    char value[256];
    QCOMPARE(::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", value,
                        sizeof value),
             ssize_t(-1));
    QCOMPARE(QString::number(FileState::of(path).mode, 8), QString::number(before.mode, 8));
}

void TestDocumentFile::backupWhereItCanBeWritten_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("crash"); // the saver is killed before the page's fsync
    QTest::newRow("state folder replaced by a file") << "file" << false;
    QTest::newRow("state folder full") << "full" << false;
    QTest::newRow("state folder read-only") << "read-only" << false;
    QTest::newRow("state folder a file, the save ends in a crash") << "file" << true;
    QTest::newRow("state folder and the page's folder full") << "both full" << false;
}

void TestDocumentFile::backupWhereItCanBeWritten()
{
    QFETCH(QString, state);
    QFETCH(bool, crash);
    if (crash && !haveStrace())
        QSKIP("strace is not installed");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString folder = top.filePath(QStringLiteral("pages"));
    const QString stateHome = top.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(folder));
    std::optional<SmallDisk> stateDisk, pageDisk;
    if (state == QLatin1String("file")) {
        QVERIFY(writeBytes(stateHome, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(stateHome));
        stateDisk.emplace(stateHome, 64);
        if (!stateDisk->isMounted())
            QSKIP("cannot mount a small file system here");
        QVERIFY(QDir().mkpath(stateHome + QStringLiteral("/Quillmere/backup")));
        if (state == QLatin1String("read-only"))
            QVERIFY(stateDisk->setReadOnly(true));
        else
            QVERIFY(stateDisk->fill());
    }
    const QString path = folder + QStringLiteral("/page.htm");
    const QString twin = folder + QStringLiteral("/twin.htm");
    const QByteArray old = QByteArrayLiteral("<P>old \x83\x5c</P>\r\n").repeated(100);
    const QByteArray bytes = QByteArrayLiteral("<P>new \x95\x5c</P>\r\n").repeated(120);
    if (state == QLatin1String("both full")) {
        pageDisk.emplace(folder, 64);
        QVERIFY(pageDisk->isMounted());
    }
    QVERIFY(writeBytes(path, old));
    // A second name keeps the save in place, which needs a copy of the old bytes.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()), 0);
    if (pageDisk)
        QVERIFY(pageDisk->fill());
    const QStringList listed = listing(folder);
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
    const auto restoreState =
        qScopeGuard([&] { qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path())); });

    if (crash) {
        // fsync 1, 2: the copy and its path file; 3: their folder; 4: the page.
        QProcess saver;
        startSaverWithFault(saver, QStringLiteral(QM_SAVE_BYTES),
                            QStringLiteral("fsync:signal=KILL:when=4"), path);
        QVERIFY(saver.waitForStarted());
        saver.write(bytes);
        saver.closeWriteChannel();
        QVERIFY(saver.waitForFinished());
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        // Offered back from the page's folder, and put back.
        QCOMPARE(platform::FindLeftoverBackups().size(), 0);
        const QList<platform::LeftoverBackup> left = platform::FindLeftoverBackups({folder});
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().target, QFileInfo(path).canonicalFilePath());
        QCOMPARE(fileHex(left.first().backup), hex(old));
        QString torn;
        QVERIFY(platform::RestoreBackup(left.first(), &torn));
        QCOMPARE(fileHex(path), hex(old));
        QFile::remove(torn);
        QCOMPARE(listing(folder), listed);
        return;
    }

    platform::SaveReport report;
    const bool saved = platform::SaveFileBytes(path, bytes, &report);
    if (state == QLatin1String("both full")) {
        QVERIFY(!saved);
        QCOMPARE(report.error, platform::SaveError::DiskFull);
        // The message names the folder that is full, not only the page's.
        QCOMPARE(report.backupFolder, stateHome + QStringLiteral("/Quillmere/backup"));
        QCOMPARE(fileHex(path), hex(old));
    } else {
        QVERIFY(saved);
        QCOMPARE(fileHex(path), hex(bytes));
        QCOMPARE(fileHex(twin), hex(bytes));
    }
    // No copy left beside the page once the save is over.
    QCOMPARE(listing(folder), listed);
}

void TestDocumentFile::strayPathFileCleaned()
{
    const QString backups = platform::StateFolder() + QStringLiteral("/backup");
    QDir(platform::StateFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(backups));
    // A path file whose backup is gone: its removal once failed.
    QVERIFY(writeBytes(backups + QStringLiteral("/page.htm.Ab12Cd.path"), "/tmp/page.htm"));
    QCOMPARE(platform::FindLeftoverBackups().size(), 0);
    QCOMPARE(listing(backups), QStringList());
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
