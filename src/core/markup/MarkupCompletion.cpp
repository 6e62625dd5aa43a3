// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/MarkupCompletion.h"

#include "core/markup/HtmlNames.h"

#include <algorithm>
#include <initializer_list>

namespace markup
{

namespace
{

// Works out, from the text before the caret, which element an end tag would close and which names
// or values could follow. TokenizeText splits the text into runs, and kindsOf spreads them into
// one kind per character, so that a "<" or ">" in a comment or value is not taken for a tag's.
// openElements feeds the finished tags in order to Elements, a stack with a browser's implied
// ends, and EndTagCompletion names its top. CompletionAt instead describes the unfinished tag at
// the caret; its context goes to CompletionCandidates, then with the chosen candidate to
// CompletionInsertion. No state outlives a call.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// As a browser folds tag and attribute names: ASCII letters only, so that no other character
// of the page (a byte kept as it was, a full-width letter) is changed.
QString asciiCase(QStringView name, bool upper)
{
    QString out = name.toString();
    for (QChar& c : out) {
        // In ASCII the two cases of a letter lie 32 apart: "a" is 97 and "A" is 65.
        if (upper && c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (!upper && c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString asciiLower(QStringView name)
{
    return asciiCase(name, false);
}

// Digits, hyphens and even "<" do not end a name, which is why tagStartsAt must tell a "<" inside
// a name from one that opens a tag.
bool endsName(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'/' ||
           c == u'>';
}

// The comparison is exact, so callers must pass names already put in lower case.
bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return name == QLatin1String(n); });
}

bool isHeading(const QString& name)
{
    // The size test comes first, so that a shorter name is never indexed out of range. "hr" also
    // has two characters but fails, as "r" lies above "6".
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// The elements a browser's tree building treats apart: "any other end tag" stops at them.
bool isSpecial(const QString& n)
{
    return isHeading(n) ||
           oneOf(n, {"address",    "applet",   "area",       "article",  "aside",   "base",
                     "basefont",   "bgsound",  "blockquote", "body",     "br",      "button",
                     "caption",    "center",   "col",        "colgroup", "dd",      "details",
                     "dir",        "div",      "dl",         "dt",       "embed",   "fieldset",
                     "figcaption", "figure",   "footer",     "form",     "frame",   "frameset",
                     "head",       "header",   "hgroup",     "hr",       "html",    "iframe",
                     "img",        "input",    "keygen",     "li",       "link",    "listing",
                     "main",       "marquee",  "menu",       "meta",     "nav",     "noembed",
                     "noframes",   "noscript", "object",     "ol",       "p",       "param",
                     "plaintext",  "pre",      "script",     "search",   "section", "select",
                     "source",     "style",    "summary",    "table",    "tbody",   "td",
                     "template",   "textarea", "tfoot",      "th",       "thead",   "title",
                     "tr",         "track",    "ul",         "wbr",      "xmp"});
}

// An end tag of one of these takes only its own element off the stack, where other end tags also
// take off what was opened inside it.
bool isFormatting(const QString& n)
{
    return oneOf(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                     "strong", "tt", "u"});
}

// Start tags that end an open <p>.
bool closesParagraph(const QString& n, bool quirks)
{
    return isHeading(n) || (n == u"table" && !quirks) ||
           oneOf(n, {"address", "article", "aside", "blockquote", "center",   "details",
                     "dialog",  "dir",     "div",   "dl",         "fieldset", "figcaption",
                     "figure",  "footer",  "form",  "header",     "hgroup",   "main",
                     "menu",    "nav",     "ol",    "p",          "search",   "section",
                     "summary", "ul",      "pre",   "listing",    "xmp",      "plaintext",
                     "hr",      "li",      "dd",    "dt"});
}

// End tags that close their element only where it is in scope, with whatever is open in it.
bool closesInScope(const QString& n)
{
    return oneOf(n,
                 {"address", "article", "aside",  "blockquote", "button",   "center",     "details",
                  "dialog",  "dir",     "div",    "dl",         "fieldset", "figcaption", "figure",
                  "footer",  "form",    "header", "hgroup",     "listing",  "main",       "menu",
                  "nav",     "ol",      "pre",    "search",     "section",  "summary",    "ul",
                  "applet",  "marquee", "object"});
}

// The end tags of these are looked up in table scope, so they reach past open cells and captions
// but not out of the nearest table.
bool isTablePart(const QString& n)
{
    return oneOf(n, {"table", "caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"});
}

// How far up the stack a search may go before an element hides whatever lies outside it; bounds()
// holds the elements that stop each kind of search.
enum class Scope { Default, Button, ListItem, Table };

bool bounds(const QString& n, Scope scope)
{
    // Table scope has its own short list instead of adding to the common one: a cell must not stop
    // the search, or "</table>" would find nothing from inside a td.
    if (scope == Scope::Table)
        return oneOf(n, {"html", "table", "template"});
    if (oneOf(n,
              {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}))
        return true;
    // A button shields a paragraph around it, and an inner list shields the item that holds it:
    // with ul, li, ul open, "</li>" closes nothing.
    return (scope == Scope::Button && n == u"button") ||
           (scope == Scope::ListItem && (n == u"ol" || n == u"ul"));
}

// Whether a browser reads the page in quirks mode, where a table may stand in a paragraph.
bool quirksMode(QStringView doctype)
{
    // A page without a doctype is read in quirks mode.
    if (doctype.isEmpty())
        return true;
    // Letter case and runs of white space, line breaks included, are evened out so that the plain
    // substring tests below match however the doctype was laid out.
    const QString d = doctype.toString().toLower().simplified();
    if (d == u"<!doctype html>" || d.contains(u"xhtml"))
        return false;
    if (d.contains(u"html 4.01 transitional") || d.contains(u"html 4.01 frameset"))
        return !d.contains(u"http"); // without the system identifier
    // By now only a strict 4.01 doctype still counts as standards mode; an older one, such as HTML
    // 3.2, gives quirks.
    return !d.contains(u"html 4.01");
}

// Both spellings are kept: name for the comparisons, written so that EndTagCompletion can fall
// back on the case of the start tag.
struct Open {
    QString name;    // lower case
    QString written; // as the start tag wrote it
};

// The stack of open elements, outermost first. start() and end() must be called in document order,
// since each decides from what the earlier tags left open.
class Elements
{
public:
    explicit Elements(bool quirks) : m_quirks(quirks) {}

    void start(const QString& written, bool selfClosing)
    {
        const QString n = asciiLower(written);
        // These two tests stand before the closings below, so that a dropped tag ends nothing, not
        // even an open paragraph.
        if (oneOf(n, {"html", "head", "body"}) && find(n) >= 0)
            return;
        if (n == u"form" && find(n) >= 0)
            return; // a form in a form is dropped
        if (closesParagraph(n, m_quirks))
            closeParagraph();
        if (n == u"li" || n == u"dd" || n == u"dt") {
            // An item ends the open item of its own list, with whatever is open in it: with ul,
            // li, b open, a new li cuts the stack back to ul and is then added.
            for (int i = top(); i >= 0; --i) {
                const QString& o = m_open[i].name;
                if (n == u"li" ? o == u"li" : (o == u"dd" || o == u"dt")) {
                    popTo(i);
                    break;
                }
                // Another special element, such as the ul of a nested list, hides the items
                // outside it. address, div and p do not, so an item left open around a div is
                // still found.
                if (isSpecial(o) && !oneOf(o, {"address", "div", "p"}))
                    break;
            }
        } else if (isHeading(n)) {
            // Only a heading directly on top is ended; one with another element open inside it
            // stays, and the new heading nests in it.
            if (!m_open.isEmpty() && isHeading(m_open.last().name))
                m_open.removeLast();
        } else if (n == u"option" || n == u"optgroup") {
            // The order matters: with optgroup, option open, a new optgroup must first take off
            // the option before it can see the old group on top.
            if (current() == u"option")
                m_open.removeLast();
            if (n == u"optgroup" && current() == u"optgroup")
                m_open.removeLast();
        } else if (n == u"tr" || n == u"td" || n == u"th" || n == u"tbody" || n == u"thead" ||
                   n == u"tfoot") {
            // A row ends the row (and cell) open in its table, a cell the cell, a section the
            // section.
            for (int i = top(); i >= 0; --i) {
                const QString& o = m_open[i].name;
                // The inner table's edge: rows and cells of an outer table must stay open when a
                // table is nested in one of its cells.
                if (oneOf(o, {"table", "html", "template"}))
                    break;
                const bool cell = n == u"td" || n == u"th";
                const bool ends = n == u"tr" ? o == u"tr"
                                  : cell     ? (o == u"td" || o == u"th")
                                             : oneOf(o, {"tbody", "thead", "tfoot"});
                if (ends) {
                    // With table, tbody, tr, td open, a new tr cuts back to table, tbody; a new td
                    // cuts back to table, tbody, tr; a new tbody leaves just the table.
                    popTo(i);
                    break;
                }
                // Reaching the row first means that it has no open cell, so there is nothing to
                // end. The same holds for a row that reaches its section.
                if (cell && o == u"tr")
                    break;
                if (n == u"tr" && oneOf(o, {"tbody", "thead", "tfoot"}))
                    break;
            }
        } else if (n == u"rt" || n == u"rp") {
            // A loop, since several of these may lie on top of each other; it stops at the first
            // other element, or on an empty stack, where current() is an empty name.
            while (oneOf(current(), {"rb", "rt", "rp"}))
                m_open.removeLast();
        } else if (n == u"a" || n == u"nobr" || n == u"button") {
            // A link in a link ends the first; so do a button and a nobr.
            const int at = findInScope(n, Scope::Default);
            if (at >= 0)
                popTo(at);
        }
        // Tested only after the closings above, because a void element can still end others:
        // "<hr>" closes an open paragraph though it is never pushed itself. A browser treats
        // "image" as img.
        if (IsVoidElement(n) || n == u"image")
            return;
        // Elsewhere the slash has no effect: "<div/>" leaves a div open, as in a browser.
        if (selfClosing && (n == u"svg" || n == u"math" || find(u"svg") >= 0 || find(u"math") >= 0))
            return; // foreign elements honour "/>"
        m_open.append({n, written});
    }

    void end(const QString& written)
    {
        const QString n = asciiLower(written);
        if (IsVoidElement(n) || oneOf(n, {"html", "body", "head"}))
            return;
        // Stays -1 where no matching element is within reach; the end tag is then ignored and the
        // stack is left as it was.
        int at = -1;
        if (n == u"p") {
            at = findInScope(n, Scope::Button);
        } else if (n == u"li") {
            at = findInScope(n, Scope::ListItem);
        } else if (n == u"dd" || n == u"dt") {
            at = findInScope(n, Scope::Default);
        } else if (isHeading(n)) {
            // The level is not compared, as any heading's end tag closes the innermost open
            // heading: "</h2>" ends an open h1.
            for (int i = top(); i >= 0 && !bounds(m_open[i].name, Scope::Default); --i) {
                if (isHeading(m_open[i].name)) {
                    at = i;
                    break;
                }
            }
        } else if (isTablePart(n)) {
            at = findInScope(n, Scope::Table);
        } else if (n == u"select" || closesInScope(n)) {
            at = findInScope(n, Scope::Default);
        } else if (isFormatting(n)) {
            // Misnested formatting: a browser ends that element and keeps the rest open.
            const int i = findInScope(n, Scope::Default);
            // After "<b><i></b>" the i is still open, so only the one entry goes and those above
            // it move down.
            if (i >= 0)
                m_open.removeAt(i);
            return;
        } else {
            for (int i = top(); i >= 0; --i) {
                // The name is compared before the special test, so that an element which is itself
                // special, such as script or title, can still be closed by its own end tag.
                if (m_open[i].name == n) {
                    at = i;
                    break;
                }
                if (isSpecial(m_open[i].name))
                    break;
            }
        }
        if (at >= 0)
            popTo(at);
    }

    const QList<Open>& open() const { return m_open; }

private:
    int top() const { return int(m_open.size()) - 1; }
    // Gives an empty name on an empty stack, so callers can compare without checking first.
    QString current() const { return m_open.isEmpty() ? QString() : m_open.last().name; }
    // Removes the element at i as well as everything opened after it; i must be a valid index, so
    // callers rule out -1.
    void popTo(int i) { m_open.resize(i); }
    // Looks through the whole stack whatever lies between, unlike findInScope, which gives up at a
    // boundary.
    int find(QStringView n) const
    {
        for (int i = top(); i >= 0; --i) {
            if (m_open[i].name == n)
                return i;
        }
        return -1;
    }
    int findInScope(const QString& n, Scope scope) const
    {
        for (int i = top(); i >= 0; --i) {
            // The match is tried before the boundary, because an element can be both: "table"
            // bounds every scope, yet "</table>" has to find it.
            if (m_open[i].name == n)
                return i;
            if (bounds(m_open[i].name, scope))
                return -1;
        }
        return -1;
    }
    // Takes whatever is open inside the paragraph with it. A paragraph outside an open button or
    // table cell is left alone.
    void closeParagraph()
    {
        const int at = findInScope(QStringLiteral("p"), Scope::Button);
        if (at >= 0)
            popTo(at);
    }

    bool m_quirks;
    QList<Open> m_open;
};

// The kind of each character, from the runs.
std::vector<MarkupKind> kindsOf(const QList<MarkupRun>& runs, qsizetype size)
{
    // Characters that no run covers keep the kind Text, and a run reaching past the end is cut off
    // at size.
    std::vector<MarkupKind> kinds(size_t(size), MarkupKind::Text);
    for (const MarkupRun& r : runs) {
        for (int i = r.start; i < r.start + r.length && i < size; ++i)
            kinds[size_t(i)] = r.kind;
    }
    return kinds;
}

// Whether a tag starts at i: a "<" read as a tag's, not inside a tag's name.
bool tagStartsAt(QStringView text, const std::vector<MarkupKind>& kinds, qsizetype i)
{
    // Adjacent tags form an unbroken stretch of Tag characters, so in "<b><i>" the second "<"
    // counts because a ">" stands before it. i must lie within the text.
    return text[i] == u'<' && kinds[size_t(i)] == MarkupKind::Tag &&
           (i == 0 || kinds[size_t(i - 1)] != MarkupKind::Tag || text[i - 1] == u'>');
}

// Stops at the end of the text too, so a name still being typed comes back as far as it goes;
// "</>" gives an empty one.
QString nameAt(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !endsName(text[end]))
        ++end;
    return text.mid(from, end - from).toString();
}

QList<Open> openElements(QStringView text, const QList<MarkupRun>& runs)
{
    const std::vector<MarkupKind> kinds = kindsOf(runs, text.size());
    QStringView doctype;
    // Only a doctype ahead of the first tag counts; a later one has no say in the mode.
    for (const MarkupRun& r : runs) {
        if (r.kind == MarkupKind::Declaration &&
            text.mid(r.start, 9).compare(u"<!doctype", Qt::CaseInsensitive) == 0) {
            doctype = text.mid(r.start, r.length);
            break;
        }
        if (r.kind == MarkupKind::Tag)
            break;
    }
    Elements elements(quirksMode(doctype));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!tagStartsAt(text, kinds, i))
            continue;
        const bool isEnd = i + 1 < n && text[i + 1] == u'/';
        const QString name = nameAt(text, i + (isEnd ? 2 : 1));
        qsizetype j = i + 1;
        // The kind is checked as well, so that a ">" inside a quoted attribute value does not end
        // the tag early.
        while (j < n && !(text[j] == u'>' && kinds[size_t(j)] == MarkupKind::Tag))
            ++j;
        if (j >= n)
            break; // a tag not yet ended
        // A tag without a name opens and closes nothing; the scan goes on after its ">".
        if (name.isEmpty()) {
            i = j;
            continue;
        }
        // The slash must belong to the tag itself: one that ends an unquoted value, as in "<a
        // href=x/>", does not make the tag self-closing.
        if (isEnd)
            elements.end(name);
        else
            elements.start(name, text[j - 1] == u'/' && kinds[size_t(j - 1)] == MarkupKind::Tag);
        // Resumes after the ">", as the loop adds one.
        i = j;
    }
    return elements.open();
}

} // namespace

// Counts start and end tags straight from the characters, without the tokenizer, so tags within
// comments count too. "<P><B></b>" gives two upper against one lower, hence Upper.
NameCase CaseOfTags(QStringView text, NameCase fallback)
{
    int upper = 0;
    int lower = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i] != u'<')
            continue;
        qsizetype j = text[i + 1] == u'/' ? i + 2 : i + 1;
        bool up = false;
        bool down = false;
        for (; j < n && (isAsciiLetter(text[j]) || text[j].isDigit()); ++j) {
            up = up || (text[j] >= u'A' && text[j] <= u'Z');
            down = down || (text[j] >= u'a' && text[j] <= u'z');
        }
        // A name in mixed case, such as "Br", counts for neither side, nor does a "<" with no
        // letter after it.
        if (up != down)
            ++(up ? upper : lower);
        // Goes back by one because the loop steps forward: the character that ended the name may
        // itself be a "<".
        i = j - 1;
    }
    if (upper == lower)
        return fallback;
    return upper > lower ? NameCase::Upper : NameCase::Lower;
}

QString InCase(const QString& name, NameCase nameCase)
{
    return asciiCase(name, nameCase == NameCase::Upper);
}

QStringList OpenElements(QStringView text)
{
    QList<MarkupRun> runs;
    TokenizeText(text, {}, &runs);
    QStringList out;
    for (const Open& o : openElements(text, runs))
        out.append(o.name);
    return out;
}

QString EndTagCompletion(QStringView text)
{
    if (!text.endsWith(u"</"))
        return {};
    // The place is judged without the "</", since what matters is whether a tag could start where
    // it was typed.
    const QStringView before = text.chopped(2);
    QList<MarkupRun> runs;
    const TokenizerPlace place = PlaceOf(TokenizeText(before, {}, &runs));
    // Raw text is let through as well, because the contents of an element such as script still end
    // at its end tag.
    if (place != TokenizerPlace::Text && place != TokenizerPlace::RawText)
        return {};
    const QList<Open> open = openElements(before, runs);
    if (open.isEmpty())
        return {};
    const Open& inner = open.last();
    // The start tag's own case only settles a tie: after "<p><B>" the counts are one each, so the
    // result is "B>".
    const NameCase own =
        inner.written == asciiCase(inner.written, true) ? NameCase::Upper : NameCase::Lower;
    return InCase(inner.name, CaseOfTags(before, own)) + u'>';
}

CompletionContext CompletionAt(QStringView text, TokenizerState state)
{
    QList<MarkupRun> runs;
    const TokenizerPlace place = PlaceOf(TokenizeText(text, state, &runs));
    CompletionContext out;
    if (place != TokenizerPlace::TagName && place != TokenizerPlace::AttributeName &&
        place != TokenizerPlace::QuotedValue && place != TokenizerPlace::UnquotedValue)
        return out;
    const std::vector<MarkupKind> kinds = kindsOf(runs, text.size());
    qsizetype start = -1;
    // Searches backwards for the tag nearest the caret; earlier tags do not matter here.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (tagStartsAt(text, kinds, i)) {
            start = i;
            break;
        }
    }
    if (start < 0 || (start + 1 < text.size() && text[start + 1] == u'/'))
        return out; // the tag began before the text, or it is an end tag
    const QString name = nameAt(text, start + 1);
    if (place == TokenizerPlace::TagName) {
        out.kind = CompletionKind::Element;
        out.prefix = name;
        return out;
    }
    out.element = asciiLower(name);
    // The attributes of the tag, the last one being typed or given its value.
    QList<MarkupRun> names;
    for (const MarkupRun& r : runs) {
        if (r.kind == MarkupKind::AttributeName && r.start > start)
            names.append(r);
    }
    // The last name is still being typed only if it touches the end of the text. In "<td
    // align=left va" the prefix becomes "va" and given holds just align; with a space after "va",
    // both are given and the prefix is empty.
    const bool typingName = place == TokenizerPlace::AttributeName && !names.isEmpty() &&
                            names.last().start + names.last().length == text.size();
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (k + 1 < names.size() || !typingName)
            out.given.append(asciiLower(text.mid(names[k].start, names[k].length)));
    }
    if (place == TokenizerPlace::AttributeName) {
        out.kind = CompletionKind::Attribute;
        if (typingName)
            out.prefix = text.mid(names.last().start).toString();
        return out;
    }
    if (names.isEmpty())
        return out;
    out.attribute = asciiLower(text.mid(names.last().start, names.last().length));
    qsizetype value = text.size();
    // Walks back to the start of the value. References count as part of it, or a value would seem
    // to begin after the last one.
    while (value > 0 && (kinds[size_t(value - 1)] == MarkupKind::AttributeValue ||
                         kinds[size_t(value - 1)] == MarkupKind::Reference))
        --value;
    // Steps over the opening quote: in "<td align="ce" the walk stops at index 10, the quote is
    // taken from there, and the prefix "ce" starts at 11.
    if (place == TokenizerPlace::QuotedValue && value < text.size())
        out.quote = text[value++];
    if (AttributeValues(out.element, out.attribute).isEmpty())
        return {}; // a value of its own: a name, a link, a colour
    out.kind = CompletionKind::Value;
    out.prefix = text.mid(value).toString();
    // Drops the attribute whose value is being typed. typingName is false in a value, so every
    // name was added above and this one is last; names is known not to be empty.
    out.given.removeLast();
    return out;
}

// The prefix decides only when the page's tags are tied or absent. "ta" then gives lower case;
// "TA", "Ta" or an empty prefix gives upper.
NameCase CompletionCase(QStringView page, QStringView prefix)
{
    const bool lower =
        std::any_of(prefix.begin(), prefix.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    const bool upper =
        std::any_of(prefix.begin(), prefix.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    return CaseOfTags(page, lower && !upper ? NameCase::Lower : NameCase::Upper);
}

QStringList CompletionCandidates(const CompletionContext& context, NameCase nameCase)
{
    QStringList all;
    switch (context.kind) {
    case CompletionKind::None:
        return {};
    case CompletionKind::Element:
        all = ElementNames();
        break;
    case CompletionKind::Attribute:
        all = AttributeNames(context.element);
        break;
    case CompletionKind::Value:
        all = AttributeValues(context.element, context.attribute);
        break;
    }
    QStringList out;
    for (const QString& c : all) {
        // An empty prefix matches every name. The check against given is exact and works because
        // both sides are lower case, so an attribute already in the tag is not offered again.
        if (!c.startsWith(context.prefix, Qt::CaseInsensitive) || context.given.contains(c))
            continue;
        // Values keep the spelling of their list; only names follow the page's case.
        out.append(context.kind == CompletionKind::Value ? c : InCase(c, nameCase));
    }
    return out;
}

CompletionEdit CompletionInsertion(const CompletionContext& context, const QString& candidate,
                                   QChar next)
{
    CompletionEdit out;
    const qsizetype typed = context.prefix.size();
    // For the attribute "align", a typed "al" is kept and only "ign" is added. A typed "AL"
    // differs in case, so both characters are replaced by the full name.
    if (candidate.startsWith(context.prefix, Qt::CaseSensitive)) {
        out.text = candidate.mid(typed);
    } else {
        out.replace = int(typed);
        out.text = candidate;
    }
    // The candidate may have been put in upper case by InCase, so it is lowered for the lookup.
    // Boolean attributes and element names get nothing added.
    if (context.kind == CompletionKind::Attribute && !IsBooleanAttribute(asciiLower(candidate)))
        out.text += QStringLiteral("=\"");
    else if (context.kind == CompletionKind::Value && !context.quote.isNull() &&
             next != context.quote)
        out.text += context.quote;
    return out;
}

} // namespace markup
