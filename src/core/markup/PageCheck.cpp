// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/PageCheck.h"

#include "core/markup/MarkupTokenizer.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace markup
{

namespace
{

// ---- The page's text, as libtidy reads it, and the way back to the page's positions.

// The text in UTF-8 with every line end one LF, so that libtidy counts the lines the editor
// shows (a lone CR puts libtidy's column out of step). A kept byte (a lone surrogate) goes in
// as U+FFFD: one character for one, so that columns agree.
struct TidyInput {
    // Begins with the prefix; the three lists below leave it out and hold positions in the page
    // alone.
    QByteArray utf8;
    // Goes in step with lineEnds: entry k of both belongs to line k + 1, and even an empty text
    // has one line.
    QList<int> lineStarts; // the page's position of each line's first character
    QList<int> lineEnds;   // and of its line end (or the end of the text)
    QList<int> pairs;      // where a surrogate pair starts: two positions, one column
};

TidyInput tidyInput(const QString& text, const QByteArray& prefix)
{
    TidyInput in;
    in.utf8.reserve(prefix.size() + text.size() * 2);
    in.utf8 += prefix;
    in.lineStarts.append(0);
    const qsizetype n = text.size();
    char buffer[4];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            in.lineEnds.append(int(i));
            // CR LF counts as one line end: "a\r\nb" ends its first line at 1 and starts the
            // second at 3.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            in.utf8 += '\n';
            in.lineStarts.append(int(i + 1));
            continue;
        }
        char32_t u = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Noted before i moves on to the low half. The list comes out in ascending order,
            // which the binary searches below rely on.
            in.pairs.append(int(i));
            u = QChar::surrogateToUcs4(c, text[++i].unicode());
        } else if (QChar::isSurrogate(c))
            u = 0xFFFD;
        if (u < 0x80) {
            in.utf8 += char(u);
            continue;
        }
        int len = 0;
        // Each branch writes the lead byte and all the following bytes but the last, which the
        // branches share. U+3042 becomes E3 81 82. Four bytes are enough, since u never exceeds
        // 0x10FFFF.
        if (u < 0x800) {
            buffer[len++] = char(0xC0 | (u >> 6));
        } else if (u < 0x10000) {
            buffer[len++] = char(0xE0 | (u >> 12));
            buffer[len++] = char(0x80 | ((u >> 6) & 0x3F));
        } else {
            buffer[len++] = char(0xF0 | (u >> 18));
            buffer[len++] = char(0x80 | ((u >> 12) & 0x3F));
            buffer[len++] = char(0x80 | ((u >> 6) & 0x3F));
        }
        buffer[len++] = char(0x80 | (u & 0x3F));
        in.utf8.append(buffer, len);
    }
    // Closes the last line, which no line end follows.
    in.lineEnds.append(int(n));
    return in;
}

// The page's position of a line and column (both from 1, columns in characters, a surrogate
// pair one), kept within the line.
int positionOf(const TidyInput& in, int line, int column)
{
    // A line outside the page, such as 0, becomes the nearest one there is, so the lists can be
    // indexed safely.
    line = std::clamp(line, 1, int(in.lineStarts.size()));
    const int start = in.lineStarts[line - 1];
    const int end = in.lineEnds[line - 1];
    int p = start + std::max(column, 1) - 1;
    // Each pair that starts before p hides one more position, and p grows while the loop runs, so
    // later pairs are measured against the moved p. With a pair at 0 and an "a" after it, column 2
    // starts as p = 1 and ends at 2, the "a".
    for (auto pair = std::lower_bound(in.pairs.begin(), in.pairs.end(), start);
         pair != in.pairs.end() && *pair < p && p < end; ++pair)
        ++p;
    return std::min(p, end);
}

void placeAt(PageProblem& problem, const TidyInput& in, int position)
{
    // The reverse of positionOf. The number of lines that start at or before the position is the
    // line number counted from 1. The position must not be negative.
    const auto after = std::upper_bound(in.lineStarts.begin(), in.lineStarts.end(), position);
    const int line = int(after - in.lineStarts.begin());
    const int start = in.lineStarts[line - 1];
    // Pairs between the line's start and the position take two positions but one column. With a
    // pair at 0, position 2 gives 2 - 0 - 1 + 1 = column 2.
    const auto pairs = std::lower_bound(in.pairs.begin(), in.pairs.end(), position) -
                       std::lower_bound(in.pairs.begin(), in.pairs.end(), start);
    problem.line = line;
    problem.column = int(position - start - pairs) + 1;
    problem.position = position;
}

// ---- The page's tags and attributes, as a browser's tokenizer reads them.

struct Attribute {
    QString element; // lower case; empty in an end tag
    QString name;    // lower case
    QString value;   // character references decoded; empty without a value
    int namePosition = 0;
    int valuePosition = -1; // after the opening quote; -1: no value
    bool quotedEmpty = false;
    // Ties the attributes of one tag together. It never decreases along the list, so
    // attributeInTag can search by it.
    int tagPosition = 0; // the tag's "<"
};

// Knows numeric references and the six names below; any other "&" is copied as it is written. The
// ";" may be missing.
QString decodeReferences(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), u'&'},   {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},    {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'&') {
            out += value[i];
            continue;
        }
        qsizetype end = i + 1;
        // Bounds the scan: a name has at most 11 characters, which leaves room for the longest
        // decimal code point, "#1114111".
        while (end < value.size() && end - i < 12 &&
               (value[end].isLetterOrNumber() || value[end] == u'#'))
            ++end;
        const QStringView name = value.mid(i + 1, end - i - 1);
        const bool semicolon = end < value.size() && value[end] == u';';
        char32_t code = 0;
        bool ok = false;
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero and numbers beyond the last Unicode code point do not count as references and
            // stay as text.
            ok = ok && code > 0 && code <= 0x10FFFF;
        } else if (const auto found = named.find(name.toString()); found != named.end()) {
            code = found->unicode();
            ok = true;
        }
        if (!ok) {
            out += value[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        // The loop adds one more. For "&lt;b", end is 3, the ";", and reading goes on at 4.
        // Without a ";" the character at end is not part of the reference and has to be read next.
        i = end - (semicolon ? 0 : 1);
    }
    return out;
}

// Walks the runs in text order, remembering the element and the "<" of the latest tag, and gives
// each AttributeName run an entry with both. Names of neighbouring attributes cannot share a run,
// as something of another kind stands between them.
QList<Attribute> attributesOf(const QString& text, const QList<MarkupRun>& runs)
{
    QList<Attribute> attributes;
    QString element;
    int tagPosition = 0;
    qsizetype pending = -1; // the attribute whose value may follow
    for (const MarkupRun& run : runs) {
        const QStringView piece = QStringView(text).mid(run.start, run.length);
        switch (run.kind) {
        case MarkupKind::Tag: {
            // Tags that touch share one run: in "</p><a " the attributes that follow belong to the
            // last "<", not the first.
            const qsizetype open = piece.lastIndexOf(u'<');
            // A run without "<" is a "=", a space or the like inside the tag. It leaves pending
            // alone, so a value after "=" still finds its attribute.
            if (open < 0)
                break;
            pending = -1;
            tagPosition = int(run.start + open);
            qsizetype k = open + 1;
            if (k < piece.size() && piece[k] == u'/') {
                // An empty element marks the attributes of an end tag, which the link checks then
                // pass over.
                element.clear();
                break;
            }
            const qsizetype from = k;
            while (k < piece.size() && !piece[k].isSpace() && piece[k] != u'/' && piece[k] != u'>')
                ++k;
            element = piece.mid(from, k - from).toString().toLower();
            break;
        }
        case MarkupKind::AttributeName: {
            Attribute a;
            a.element = element;
            a.name = piece.toString().toLower();
            a.namePosition = run.start;
            a.tagPosition = tagPosition;
            // An index and not a pointer, since a later append may move the list's entries.
            pending = attributes.size();
            attributes.append(a);
            break;
        }
        case MarkupKind::AttributeValue: {
            if (pending < 0)
                break;
            Attribute& a = attributes[pending];
            QStringView v = piece;
            int start = run.start;
            if (!v.isEmpty() && (v[0] == u'"' || v[0] == u'\'')) {
                const QChar quote = v[0];
                v = v.mid(1);
                ++start;
                if (!v.isEmpty() && v.back() == quote)
                    v.chop(1);
                a.quotedEmpty = v.isEmpty();
            }
            a.value = decodeReferences(v);
            a.valuePosition = start;
            pending = -1;
            break;
        }
        default:
            pending = -1;
            break;
        }
    }
    return attributes;
}

// The attribute of a name in the tag at a position, or null.
const Attribute* attributeInTag(const QList<Attribute>& attributes, int tagPosition,
                                const QString& name)
{
    // Jumps to the tag's first attribute and looks through that tag alone. When a name is repeated
    // the first one is found, which is also the one browsers keep. The pointer is good as long as
    // the list is not changed.
    auto it = std::lower_bound(attributes.begin(), attributes.end(), tagPosition,
                               [](const Attribute& a, int p) { return a.tagPosition < p; });
    for (; it != attributes.end() && it->tagPosition == tagPosition; ++it) {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}

// ---- libtidy.

struct TidyReport {
    int code;
    ProblemKind kind;
    int line;
    int column;
    // As text, in libtidy's order. attributeArgument and ignored pick from them by index, so that
    // order has to be kept.
    QStringList arguments;
};

// libtidy calls this for each message while it works. The list comes from the document's
// application data, so runTidy has to set that before any parsing.
Bool TIDY_CALL collectReport(TidyMessage message)
{
    auto* reports = static_cast<QList<TidyReport>*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    ProblemKind kind;
    if (level == TidyWarning)
        kind = ProblemKind::Warning;
    else if (level == TidyError || level == TidyBadDocument || level == TidyFatal)
        kind = ProblemKind::Error;
    else
        return no; // information, configuration and the summary: not the page's problems
    TidyReport report{int(tidyGetMessageCode(message)),
                      kind,
                      tidyGetMessageLine(message),
                      tidyGetMessageColumn(message),
                      {}};
    // Each argument appends exactly one string, an empty one for a type not handled here. Skipping
    // one would shift the index of all those after it.
    for (TidyIterator it = tidyGetMessageArguments(message); it;) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
        switch (tidyGetArgType(message, &argument)) {
        case tidyFormatType_STRING: {
            const char* s = tidyGetArgValueString(message, &argument);
            report.arguments.append(QString::fromUtf8(s ? s : ""));
            break;
        }
        case tidyFormatType_INT:
            report.arguments.append(QString::number(tidyGetArgValueInt(message, &argument)));
            break;
        case tidyFormatType_UINT: {
            const uint v = tidyGetArgValueUInt(message, &argument);
            const char* format = tidyGetArgFormat(message, &argument);
            // The format tells how the number is meant to be shown: with an "x" in it, 65 becomes
            // "0041", otherwise "65".
            const bool hex = format && (strchr(format, 'X') || strchr(format, 'x'));
            report.arguments.append(hex ? QString::number(v, 16).toUpper().rightJustified(4, u'0')
                                        : QString::number(v));
            break;
        }
        default:
            report.arguments.append(QString());
            break;
        }
    }
    reports->append(report);
    return no; // nothing is printed
}

// The attribute a report names, as its argument index; -1: none.
int attributeArgument(int code)
{
    // CheckPage uses the index to find the attribute in the reported tag. The problem then points
    // at the attribute, and ignored can look at how its value is written.
    switch (code) {
    case MISSING_ATTR_VALUE:
    case MISMATCHED_ATTRIBUTE_ERROR:
    case MISMATCHED_ATTRIBUTE_WARN:
    case BAD_ATTRIBUTE_VALUE:
    case BAD_ATTRIBUTE_VALUE_REPLACED:
    case ATTRIBUTE_VALUE_REPLACED:
    case PROPRIETARY_ATTRIBUTE:
    case INVALID_ATTRIBUTE:
    case JOINING_ATTRIBUTE:
        return 1;
    case REPEATED_ATTRIBUTE:
        return 2;
    default:
        return -1;
    }
}

// What libtidy says that the program's own output does on purpose, or that a browser of
// today reads as meant: not reported.
bool ignored(const TidyReport& r, const Attribute* attribute)
{
    switch (r.code) {
    case MISSING_DOCTYPE:       // the program's templates have none; the mode stands in for it
    case ILLEGAL_URI_REFERENCE: // Japanese file names in links: browsers send them as UTF-8
    case ESCAPED_ILLEGAL_URI:
        return true;
    // The attribute is missing, so there is none to look up and the pointer is null here; the
    // names come from the arguments. value() gives an empty string for an index that does not
    // exist, which matches neither name.
    case MISSING_ATTRIBUTE: {
        // A summary is never required; the image tag leaves its alt text to the user.
        const QString name = r.arguments.value(1);
        return name == u"summary" || (name == u"alt" && r.arguments.value(0) == u"<img>");
    }
    case MISSING_ATTR_VALUE:
        // An empty value written out (background="", width="") is a blank left to fill in.
        return attribute && attribute->quotedEmpty;
    // Anything not listed is reported.
    default:
        return false;
    }
}

const char* const Transitional =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
const char* const Frameset = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">";

bool hasDoctype(const QString& text)
{
    qsizetype i = 0;
    for (;;) {
        // Spaces, a byte order mark and whole comments may stand before the doctype. The loop
        // skips them in turn until something else comes.
        while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF)))
            ++i;
        if (QStringView(text).mid(i, 4) != u"<!--")
            break;
        const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
        // A comment that never closes swallows the rest, so no doctype can follow it.
        if (end < 0)
            return false;
        i = end + 3;
    }
    return QStringView(text).mid(i, 9).compare(u"<!doctype", Qt::CaseInsensitive) == 0;
}

// Whether a start tag of one of the names (lower case) stands anywhere in the text.
bool hasStartTag(const QString& text, std::initializer_list<QLatin1StringView> names)
{
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView rest = QStringView(text).mid(at + 1);
        for (QLatin1StringView name : names) {
            // The size test makes sure there is a character after the name to look at. That
            // character keeps "<header>" from passing as "head".
            if (rest.size() > name.size() && rest.startsWith(name, Qt::CaseInsensitive)) {
                const QChar after = rest[name.size()];
                if (after.isSpace() || after == u'/' || after == u'>')
                    return true;
            }
        }
    }
    return false;
}

// What libtidy is given before the page: the doctype of the program's templates when the page
// names none, and the rest of a page around a piece of markup (a table the program wrote).
QByteArray modePrefix(const QString& text)
{
    using namespace Qt::StringLiterals;
    if (hasDoctype(text))
        return {};
    // Asked before the other names, because a frameset page usually has <html> and <head> too and
    // would otherwise get the Transitional doctype.
    if (hasStartTag(text, {"frameset"_L1}))
        return Frameset;
    if (hasStartTag(text, {"html"_L1, "head"_L1, "body"_L1, "title"_L1}))
        return Transitional;
    // A bare piece such as "<table>" is placed inside an open body, with a title that is not
    // empty, so that libtidy does not report the parts of a page it was never meant to have.
    return QByteArray(Transitional) + "<html><head><title>-</title></head><body>";
}

// Fills reports through collectReport while libtidy works, and returns false when a step fails
// with a negative code. Warnings and errors in the page give positive codes and still count as
// success.
bool runTidy(const QByteArray& input, QList<TidyReport>& reports)
{
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &reports);
    tidySetMessageCallback(doc, collectReport);
    tidySetInCharEncoding(doc, "utf8");
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    // libtidy stops listing errors after a small number by default; the page's later errors would
    // be missing.
    tidyOptSetInt(doc, TidyShowErrors, 1000000);
    // A tab then counts as one column, as positionOf expects of each character.
    tidyOptSetInt(doc, TidyTabSize, 1);
    // Report, do not mend: a mend would hide or change what the page holds.
    tidyOptSetBool(doc, TidyFixUri, no);
    tidyOptSetBool(doc, TidyFixBackslash, no);
    tidyOptSetBool(doc, TidyDropEmptyElems, no);
    tidyOptSetBool(doc, TidyDropEmptyParas, no);
    TidyBuffer errors;
    tidyBufInit(&errors);
    // Without a buffer of its own, libtidy writes its output to the standard error stream.
    tidySetErrorBuffer(doc, &errors);
    TidyBuffer in;
    tidyBufInit(&in);
    // Attaches the bytes without copying them, so input has to stay unchanged until the buffer is
    // detached.
    tidyBufAttach(&in, reinterpret_cast<byte*>(const_cast<char*>(input.constData())),
                  uint(input.size()));
    int rc = tidyParseBuffer(doc, &in);
    // Parsing, repairing and diagnosing each may add reports, and they have to run in this order.
    // A negative code skips the steps that remain.
    if (rc >= 0)
        rc = tidyCleanAndRepair(doc);
    if (rc >= 0)
        rc = tidyRunDiagnostics(doc);
    // The bytes belong to input; detaching makes sure the buffer lets go of them without freeing
    // them.
    tidyBufDetach(&in);
    tidyBufFree(&errors);
    tidyRelease(doc);
    return rc >= 0;
}

// ---- Links.

enum class LinkKind { Link, Picture, Frame, Background };

// Decides the wording of the message and nothing else. Whatever is not named here, such as the src
// of a script, counts as an ordinary link.
LinkKind linkKind(const Attribute& a)
{
    if (a.name == u"background")
        return LinkKind::Background;
    if (a.name == u"src" && (a.element == u"frame" || a.element == u"iframe"))
        return LinkKind::Frame;
    if (a.name == u"src" && (a.element == u"img" || a.element == u"input"))
        return LinkKind::Picture;
    return LinkKind::Link;
}

QString missingText(LinkKind kind, const QString& target)
{
    switch (kind) {
    case LinkKind::Picture:
        return QStringLiteral("画像のファイル \"%1\" がありません。").arg(target);
    case LinkKind::Frame:
        return QStringLiteral("フレームのページ \"%1\" がありません。").arg(target);
    case LinkKind::Background:
        return QStringLiteral("背景の画像 \"%1\" がありません。").arg(target);
    case LinkKind::Link:
        break;
    }
    return QStringLiteral("リンク先のファイル \"%1\" がありません。").arg(target);
}

// The program's own placeholders, left for the user to fill in.
bool isPlaceholder(const QString& value)
{
    return value == u"リンク先" || value == u"リンク先１" || value == u"リンク先２" ||
           value == u"ファイル名";
}

// A letter, then ASCII letters, digits, "+", "-" or "." up to a ":". "mailto:a" has a scheme;
// "img/a:b.html" has none, as the "/" comes before the colon. "C:\a.png" passes too, with "C" as
// the scheme, and so is not looked up.
bool hasScheme(const QString& v)
{
    if (v.isEmpty() || !((v[0] >= u'a' && v[0] <= u'z') || (v[0] >= u'A' && v[0] <= u'Z')))
        return false;
    for (qsizetype i = 1; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u':')
            return true;
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

// Remembers each folder's listing, so a page with many links into one folder reads it from disk
// once. checkLinks makes a new one for each check, so files added in between are seen.
class FolderNames
{
public:
    // The names in a folder; empty for a folder that cannot be read.
    const QStringList& names(const QString& folder)
    {
        // The reference returned is good until the next call, which may insert and move the
        // entries.
        auto it = m_names.find(folder);
        if (it == m_names.end())
            it =
                m_names.insert(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot));
        return *it;
    }

private:
    QHash<QString, QStringList> m_names;
};

struct Found {
    bool exists = false;
    QString otherCase; // the path as it is on disk, when only the case differs
};

// Looks a relative path up name by name, each compared as a web server on Linux does.
Found lookUp(FolderNames& names, const QString& folder, const QString& path)
{
    // Three results are possible: exists for an exact match, otherCase filled when some name
    // matches only without regard to case, and neither when a name is not found.
    QString at = folder;
    QStringList actual;
    bool caseDiffers = false;
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts) {
        // A doubled or trailing "/" and a "." name nothing new, so "a//b" is looked up as "a/b".
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            // Goes up by cutting the last name off. The ".." is kept in actual, so the path
            // offered to the user still starts from the page's folder.
            at = QFileInfo(at).path();
            actual.append(part);
            continue;
        }
        const QStringList& here = names.names(at);
        QString match;
        // An exact match wins: with both "A.png" and "a.png" in the folder, a link to "a.png" is
        // fine whatever the listing's order.
        if (here.contains(part)) {
            match = part;
        } else {
            for (const QString& name : here) {
                if (name.compare(part, Qt::CaseInsensitive) == 0) {
                    match = name;
                    caseDiffers = true;
                    break;
                }
            }
        }
        if (match.isEmpty())
            return {};
        actual.append(match);
        // Goes on under the name found on disk, so a wrong case in a folder does not hide what is
        // inside it. For "Img/a.png" with "img" on disk, otherCase becomes "img/a.png".
        at = at + u'/' + match;
    }
    Found found;
    found.exists = !caseDiffers;
    if (caseDiffers)
        found.otherCase = actual.join(u'/');
    return found;
}

void checkLinks(const QList<Attribute>& attributes, const QString& folder, QList<PageProblem>& out)
{
    // Collected in a pass of its own, since a link may point at an anchor further down the page.
    QSet<QString> anchors;
    bool based = false;
    for (const Attribute& a : attributes) {
        if (a.name == u"id" && !a.element.isEmpty())
            anchors.insert(a.value);
        else if (a.name == u"name" && a.element == u"a")
            anchors.insert(a.value);
        else if (a.name == u"href" && a.element == u"base")
            based = true; // links then resolve against another address
    }
    if (based)
        return;
    FolderNames names;
    QHash<QString, Found> looked;
    for (const Attribute& a : attributes) {
        if (a.element.isEmpty() || a.valuePosition < 0 || a.element == u"base" ||
            !(a.name == u"href" || a.name == u"src" || a.name == u"background"))
            continue;
        QString v = a.value.trimmed();
        if (v.contains(u'\n') || v.contains(u'\r'))
            continue;
        // Browsers drop tabs inside an address, so they are dropped before the name is compared.
        v.remove(u'\t');
        if (v.isEmpty() || isPlaceholder(v) || hasScheme(v) || v.startsWith(u"//"))
            continue;
        // A quote left open swallows markup into the value: libtidy reports that.
        if (v.contains(u'<') || v.contains(u'>'))
            continue;
        PageProblem p;
        p.position = a.valuePosition;
        p.kind = ProblemKind::Error;
        if (v.startsWith(u'#')) {
            const QString name =
                QString::fromUtf8(QByteArray::fromPercentEncoding(v.mid(1).toUtf8()));
            // An empty name and "top" lead to the top of the page without any anchor. The name is
            // tried decoded and as written, so both "#%41" and an id spelled "%41" are found.
            if (name.isEmpty() || name.compare(u"top", Qt::CaseInsensitive) == 0 ||
                anchors.contains(name) || anchors.contains(v.mid(1)))
                continue;
            p.code = MissingAnchor;
            p.message =
                QStringLiteral("ページの中に \"%1\" という名前 (id または <a name>) がありません。")
                    .arg(name);
            out.append(p);
            continue;
        }
        // The site's root is not known: a path from it is not looked for.
        if (folder.isEmpty() || v.startsWith(u'/') || v.startsWith(u'\\'))
            continue;
        // Cuts at whichever of "#" and "?" comes first: "a.html?x#y" becomes "a.html".
        QString path = v.left(std::min(v.indexOf(u'#') < 0 ? v.size() : v.indexOf(u'#'),
                                       v.indexOf(u'?') < 0 ? v.size() : v.indexOf(u'?')));
        path.replace(u'\\', u'/'); // as browsers read it
        // Decoding has to come after the cut and the replacement: "%23" is a "#" in the file's
        // name and must not end the path, and "%5C" must not turn into a "/".
        path = QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8()));
        // A link such as "?x=1" leads to the page itself.
        if (path.isEmpty())
            continue;
        // The same path is looked up once per check, however often the page links to it; each of
        // the links still gets its own problem.
        auto found = looked.find(path);
        if (found == looked.end())
            found = looked.insert(path, lookUp(names, folder, path));
        if (found->exists)
            continue;
        if (!found->otherCase.isEmpty()) {
            p.code = CaseMismatch;
            p.message = QStringLiteral("\"%1\" はありません。大文字と小文字だけが違う \"%2\" "
                                       "があります (Web サーバーでは別のファイルです)。")
                            .arg(path, found->otherCase);
        } else {
            p.code = MissingFile;
            p.message = missingText(linkKind(a), path);
        }
        out.append(p);
    }
}

// ---- The page's encoding.

QString encodingName(platform::PageEncoding encoding)
{
    switch (encoding) {
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8");
    case platform::PageEncoding::EucJp:
        return QStringLiteral("EUC-JP");
    case platform::PageEncoding::Cp932:
        break;
    }
    return QStringLiteral("Shift_JIS");
}

bool declares(platform::PageEncoding encoding, QString charset)
{
    // The lists below are in lower case, so "Shift_JIS" is found as "shift_jis". A new name has to
    // be added in lower case as well.
    charset = charset.trimmed().toLower();
    static const QStringList sjis = {
        QStringLiteral("shift_jis"), QStringLiteral("shift-jis"),   QStringLiteral("sjis"),
        QStringLiteral("x-sjis"),    QStringLiteral("windows-31j"), QStringLiteral("cp932"),
        QStringLiteral("ms_kanji"),  QStringLiteral("csshiftjis"),  QStringLiteral("ms932")};
    static const QStringList utf8 = {QStringLiteral("utf-8"), QStringLiteral("utf8"),
                                     QStringLiteral("unicode-1-1-utf-8")};
    static const QStringList eucjp = {QStringLiteral("euc-jp"), QStringLiteral("x-euc-jp"),
                                      QStringLiteral("cseucpkdfmtjapanese")};
    switch (encoding) {
    case platform::PageEncoding::Utf8:
    case platform::PageEncoding::Utf8WithBom:
        return utf8.contains(charset);
    case platform::PageEncoding::EucJp:
        return eucjp.contains(charset);
    case platform::PageEncoding::Cp932:
        break;
    }
    return sjis.contains(charset);
}

// Checks two things: whether each <meta> that names an encoding agrees with the one the page is
// saved in, and whether bytes were left that could not be read in it.
void checkEncoding(const QString& text, const QList<Attribute>& attributes,
                   platform::PageEncoding encoding, QList<PageProblem>& out)
{
    for (const Attribute& a : attributes) {
        if (a.element != u"meta" || a.valuePosition < 0)
            continue;
        QString charset;
        int position = a.valuePosition;
        if (a.name == u"charset") {
            charset = a.value;
        } else if (a.name == u"content") {
            // A content attribute names an encoding only beside http-equiv="Content-Type" in the
            // same tag; which of the two is written first does not matter.
            const Attribute* equiv =
                attributeInTag(attributes, a.tagPosition, QStringLiteral("http-equiv"));
            const qsizetype at = a.value.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
            if (!equiv || equiv->value.compare(u"content-type", Qt::CaseInsensitive) != 0 || at < 0)
                continue;
            charset = a.value.mid(at + 8).section(u';', 0, 0).remove(u'"').remove(u'\'');
            // Moves the problem to the encoding's name itself: in "text/html; charset=utf-8" the
            // word is found at 11, and the name starts 19 characters in.
            position += int(at + 8);
        } else {
            continue;
        }
        if (charset.trimmed().isEmpty() || declares(encoding, charset))
            continue;
        PageProblem p;
        p.position = position;
        p.kind = ProblemKind::Error;
        p.code = CharsetMismatch;
        p.message =
            QStringLiteral("ページは %1 で保存されますが、文字コードを \"%2\" と宣言しています。"
                           "ブラウザーでは文字化けします。")
                .arg(encodingName(encoding), charset.trimmed());
        out.append(p);
    }
    // A byte the page's encoding could not read stays in the text as U+DC00 + byte.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A low surrogate after a high one is the second half of an ordinary character, not a kept
        // byte.
        if (!QChar::isLowSurrogate(c) || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        PageProblem p;
        p.position = int(i);
        p.code = UndecodableByte;
        QStringList bytes;
        // Gathers up to 8 neighbouring bytes into one problem: U+DC82 is shown as 0x82, and ten
        // bytes in a row give one problem with 8 and another with 2.
        for (; i < text.size() && QChar::isLowSurrogate(text[i].unicode()) && bytes.size() < 8; ++i)
            bytes.append(
                QStringLiteral("0x") +
                QString::number(text[i].unicode() & 0xFF, 16).toUpper().rightJustified(2, u'0'));
        // The inner loop stops on the first character it did not take; stepping back lets the
        // outer loop's own step land on it.
        --i;
        p.message = QStringLiteral("%1 として読めないバイト (%2) があります。")
                        .arg(encodingName(encoding), bytes.join(u' '));
        out.append(p);
    }
}

} // namespace

// Size and NUL are checked before any other work. Then libtidy's reports, the links and the
// encoding each add problems that carry just a position; sorting, removing doubles and cutting
// follow, and line and column are filled in last.
PageCheckResult CheckPage(const QString& text, const QString& folder,
                          platform::PageEncoding encoding)
{
    PageCheckResult result;
    if (text.size() > MaxCheckedCharacters) {
        result.status = CheckStatus::TooLarge;
        return result;
    }
    if (text.contains(QChar(0))) {
        result.status = CheckStatus::NotText;
        return result;
    }
    const QByteArray prefix = modePrefix(text);
    const TidyInput input = tidyInput(text, prefix);
    QList<TidyReport> reports;
    if (!runTidy(input.utf8, reports)) {
        result.status = CheckStatus::Failed;
        return result;
    }
    const QList<MarkupRun> runs = TokenizeText(text);
    const QList<Attribute> attributes = attributesOf(text, runs);

    QList<PageProblem>& problems = result.problems;
    for (const TidyReport& r : reports) {
        int column = r.column;
        // The prefix stands on the same line as the page's first. With a prefix of 60 bytes,
        // column 61 is the page's column 1; a report about the prefix itself is moved to column 1.
        if (r.line == 1)
            column = std::max(1, column - int(prefix.size()));
        int position = positionOf(input, r.line, column);
        const int index = attributeArgument(r.code);
        // Finds something when the report's position is the "<" of the tag that holds the
        // attribute; otherwise the pointer is null and the problem stays where libtidy put it.
        const Attribute* attribute =
            index >= 0 ? attributeInTag(attributes, position, r.arguments.value(index).toLower())
                       : nullptr;
        if (ignored(r, attribute))
            continue;
        if (attribute)
            position = attribute->namePosition;
        PageProblem p;
        p.position = position;
        p.kind = r.kind;
        p.code = r.code;
        p.message = TidyMessageText(r.code, r.arguments);
        problems.append(p);
    }
    checkLinks(attributes, folder, problems);
    checkEncoding(text, attributes, encoding, problems);

    // Stable, so problems at one position keep the order in which they were added: libtidy's
    // first, then links, then encoding.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const PageProblem& a, const PageProblem& b) { return a.position < b.position; });
    // Compares neighbours only, so it relies on the sorting above.
    problems.erase(std::unique(problems.begin(), problems.end(),
                               [](const PageProblem& a, const PageProblem& b) {
                                   return a.position == b.position && a.message == b.message;
                               }),
                   problems.end());
    // Cut after sorting, so the problems nearest the top of the page are the ones that stay. The
    // number left out has to be taken before the list is shortened.
    if (problems.size() > MaxListedProblems) {
        result.omitted = int(problems.size() - MaxListedProblems);
        problems.resize(MaxListedProblems);
    }
    for (PageProblem& p : problems)
        placeAt(p, input, p.position);
    return result;
}

// Checks links without running libtidy. A page that is too large or holds a NUL gives an empty
// list, the same as a page without broken links, so a caller cannot tell these cases apart.
QList<PageProblem> CheckPageLinks(const QString& text, const QString& folder)
{
    QList<PageProblem> problems;
    if (text.size() > MaxCheckedCharacters || text.contains(QChar(0)))
        return problems;
    checkLinks(attributesOf(text, TokenizeText(text)), folder, problems);
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const PageProblem& a, const PageProblem& b) { return a.position < b.position; });
    // Needed for its line and pair lists, which placeAt reads. They do not depend on the prefix,
    // so an empty one gives the same lines and columns as CheckPage.
    const TidyInput input = tidyInput(text, {});
    for (PageProblem& p : problems)
        placeAt(p, input, p.position);
    return problems;
}

} // namespace markup
