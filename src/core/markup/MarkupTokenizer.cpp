// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/markup/MarkupTokenizer.h"

#include "core/markup/ReferenceNames.h"

#include <algorithm>

namespace markup
{

namespace
{

// The states of a browser's tokenizer that decide where a token ends. Their look-alikes that
// only report errors are left out; a few single-character steps are taken by a short look
// ahead instead (a "<" is known to open a tag once the letter after it is seen).
enum State : quint8 {
    // Has to stay the first value: a default TokenizerState holds 0 in state, so a page begins in
    // ordinary text, and 0 is also the value returnTo is cleared to.
    Data,
    RcData,
    RawTextState,
    ScriptData,
    // Script contents need states of their own because "<!--" changes what ends them. Once
    // escaped, a nested "<script>" leads to the double-escaped states, where the next "</script>"
    // closes that inner one and not the element. The Dash variants count the dashes of a coming
    // "-->".
    ScriptEscaped,
    ScriptEscapedDash,
    ScriptEscapedDashDash,
    ScriptDoubleEscaped,
    ScriptDoubleEscapedDash,
    ScriptDoubleEscapedDashDash,
    Plaintext,
    TagName,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeAttributeValue,
    AttributeValueDouble,
    AttributeValueSingle,
    AttributeValueUnquoted,
    AfterAttributeValueQuoted,
    SelfClosingStartTag,
    BogusComment,
    DeclarationState,
    CommentStart,
    CommentStartDash,
    CommentState,
    CommentEndDash,
    CommentEnd,
    CommentEndBang,
    DecimalReference,
    HexReference,
};

// Elements whose contents a browser does not read as markup, up to their own end tag.
// <noscript> and <noframes> are left out: their contents are markup for the browsers they
// are written for.
struct RawElement {
    const char* name;
    // Has to equal the length of name: endTagAhead adds it to an index, and endTag compares it
    // with the length of the name read.
    int length;
    State state;
    MarkupKind kind;
};
constexpr RawElement RawElements[] = {
    {"script", 6, ScriptData, MarkupKind::RawText}, {"style", 5, RawTextState, MarkupKind::RawText},
    {"textarea", 8, RcData, MarkupKind::Text},      {"title", 5, RcData, MarkupKind::Text},
    {"xmp", 3, RawTextState, MarkupKind::Text},     {"iframe", 6, RawTextState, MarkupKind::Text},
    {"noembed", 7, RawTextState, MarkupKind::Text}, {"plaintext", 9, Plaintext, MarkupKind::Text},
};
// Bit k stands for RawElements[k]; eight rows give 0xFF. This mask and TokenizerState::candidates
// are 16 bits wide, so a table of more than 16 rows needs both widened.
constexpr quint16 AllCandidates = (1u << std::size(RawElements)) - 1;

constexpr char16_t Beyond = 0xFFFF; // past the line break after the line: matches nothing

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\f' || c == u'\r';
}
bool isAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isAlnum(char16_t c)
{
    return isAlpha(c) || isDigit(c);
}
char16_t lower(char16_t c)
{
    // Folds ASCII only: 'A' (65) becomes 'a' (97). Other letters stay as they are, so no character
    // outside ASCII can match an element name.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

class Reader
{
public:
    // Keeps a pointer to the line's characters, which therefore have to outlive the Reader. runs
    // may be null when just the end state is wanted.
    Reader(QStringView line, QList<MarkupRun>* runs)
        : m_s(line.utf16()), m_n(int(line.size())), m_runs(runs)
    {
    }

    // Lets the look-aheads run past the line without bounds checks of their own. For "ab", at(2)
    // is the line break and at(3) is Beyond. A negative i is not caught.
    char16_t at(int i) const
    {
        if (i < m_n) {
            const char16_t c = m_s[i];
            return c == 0x2028 ? u'\n' : c; // a soft line break reads as a line break
        }
        return i == m_n ? u'\n' : Beyond;
    }

    // Whether the text at i is name (lower case ASCII), in any case.
    bool hasName(int i, const char* name, int length) const
    {
        // No length check is needed: past the line's end at() gives a line break or Beyond, and
        // neither equals a letter of a name.
        for (int k = 0; k < length; ++k) {
            if (lower(at(i + k)) != char16_t(name[k]))
                return false;
        }
        return true;
    }

    // Lengthens the last run when the kind is the same and i directly follows it: after {0, 3,
    // Text}, putting Text at 3 leaves the single run {0, 4, Text}. Characters therefore have to be
    // put in ascending order, without gaps.
    void put(int i, MarkupKind kind, int count = 1)
    {
        if (!m_runs)
            return;
        if (!m_runs->isEmpty()) {
            MarkupRun& last = m_runs->last();
            if (last.kind == kind && last.start + last.length == i) {
                last.length += count;
                return;
            }
        }
        m_runs->append({i, count, kind});
    }

    // The length of the longest reference name at i (0: none).
    int referenceName(int i) const
    {
        const std::span<const char* const> names = ReferenceNames();
        auto lo = names.begin();
        auto hi = names.end();
        int best = 0;
        // Callers pass the position after the "&", so 38 name characters and the one following
        // them end 39 past the "&", just inside LookAhead. A longer bound would break the promise
        // that a kept state depends on that much text only.
        for (int k = 0; k < LookAhead - 2; ++k) {
            const char16_t c = at(i + k);
            // A NUL would match the end of a name and read on past it.
            if (c == 0 || c > 0x7F)
                break;
            const auto charAt = [k](const char* name) { return uchar(name[k]); };
            // Before step k, the names in [lo, hi) all begin with the k characters read so far;
            // these two searches narrow them to those that go on with c. Both need the list sorted
            // by unsigned byte value. Reading name[k] stays within the name, since each earlier
            // character matched a byte that was not NUL.
            lo = std::partition_point(lo, hi, [&](const char* n) { return charAt(n) < c; });
            hi = std::partition_point(lo, hi, [&](const char* n) { return charAt(n) == c; });
            if (lo == hi)
                break;
            // A name that ends here sorts before its longer neighbours, so looking at the first of
            // the range is enough. With "amp" and "amp;" in the list, the text "amp;" sets best to
            // 3 and then to 4.
            if ((*lo)[k + 1] == '\0')
                best = k + 1;
        }
        return best;
    }

private:
    const char16_t* m_s;
    int m_n;
    QList<MarkupRun>* m_runs;
};

MarkupKind rawKind(const TokenizerState& st)
{
    // element is 1-based so that 0 can mean none; hence the minus one.
    return st.element > 0 ? RawElements[st.element - 1].kind : MarkupKind::Text;
}

bool isAttributeValue(quint8 state)
{
    return state == AttributeValueDouble || state == AttributeValueSingle ||
           state == AttributeValueUnquoted;
}

// Passes the characters after the current one in kind, then goes on in next.
void passThen(TokenizerState& st, int count, MarkupKind kind, State next)
{
    // The caller has already put the current character and still has to step past it, so count
    // leaves that one out. The passed characters are not looked at again, even when they fall into
    // a later call of Tokenize.
    st.pending = quint8(count);
    st.pendingKind = quint8(kind);
    st.state = next;
}

// Whether "</name" of the current raw-text element, and a space, "/" or ">", stand at i.
bool endTagAhead(const Reader& r, int i, const TokenizerState& st)
{
    // The caller has seen "<" at i. For "</title>" the name begins at i + 2 and the character
    // after it is at i + 7. "</titles>" fails on that character, while a name at the very end of a
    // line passes, as the line break counts as a space.
    if (st.element == 0 || r.at(i + 1) != u'/')
        return false;
    const RawElement& e = RawElements[st.element - 1];
    const char16_t after = r.at(i + 2 + e.length);
    return r.hasName(i + 2, e.name, e.length) && (isSpace(after) || after == u'/' || after == u'>');
}

void startEndTag(Reader& r, int i, TokenizerState& st)
{
    // Clearing candidates is what keeps an end tag from opening raw text: with no bit set, endTag
    // goes back to Data. The "/" is passed here, so TagName begins with the first letter of the
    // name.
    r.put(i, MarkupKind::Tag);
    st.element = 0;
    st.candidates = 0;
    st.nameLength = 0;
    passThen(st, 1, MarkupKind::Tag, TagName);
}

// The ">" that ends a tag; a start tag of a raw-text element starts its contents.
void endTag(Reader& r, int i, TokenizerState& st)
{
    r.put(i, MarkupKind::Tag);
    st.state = Data;
    st.element = 0;
    // A set bit only says that the name read so far begins like the element's name; the length
    // decides. "<s>" still has the bits of script and style, but its length 1 is neither 6 nor 5,
    // so it ends in Data. A "/" before the ">" makes no difference: "<script/>" opens script
    // contents too.
    for (int k = 0; k < int(std::size(RawElements)); ++k) {
        if ((st.candidates >> k & 1) && RawElements[k].length == st.nameLength) {
            st.state = RawElements[k].state;
            st.element = quint8(k + 1);
        }
    }
    st.candidates = 0;
    st.nameLength = 0;
}

// A "&" in text or in an attribute value: a reference where a browser would decode one.
void reference(Reader& r, int i, TokenizerState& st)
{
    // Has to be read before passThen changes the state. The "&" takes the kind of its surroundings
    // when it starts no reference, and the characters after it are then read normally.
    const bool inAttribute = isAttributeValue(st.state);
    const MarkupKind plain = inAttribute ? MarkupKind::AttributeValue : MarkupKind::Text;
    const char16_t next = r.at(i + 1);
    if (next == u'#') {
        const char16_t x = r.at(i + 2);
        // The "x" needs a hex digit behind it: "&#x41;" passes "#x" and leaves "41;" to
        // HexReference, while "&#xg" stays plain.
        const bool hex = (x == u'x' || x == u'X') && isHex(r.at(i + 3));
        if (!hex && !isDigit(x)) {
            r.put(i, plain);
            return;
        }
        r.put(i, MarkupKind::Reference);
        // Has to come before passThen, which overwrites the state to return to.
        st.returnTo = st.state;
        passThen(st, hex ? 2 : 1, MarkupKind::Reference, hex ? HexReference : DecimalReference);
        return;
    }
    // The length includes the ";" when the name found has one, so at(i + name) below is the last
    // character of the name.
    const int name = isAlnum(next) ? r.referenceName(i + 1) : 0;
    // In an attribute, "&amp=" and "&ampx" without the ";" stay as they are written.
    const char16_t after = r.at(i + 1 + name);
    // Keeps addresses such as "?a=1&copy=2" whole: a name without ";" that is followed by "=" or a
    // letter or digit is no reference in an attribute, though it is one in text.
    if (name == 0 || (inAttribute && r.at(i + name) != u';' && (after == u'=' || isAlnum(after)))) {
        r.put(i, plain);
        return;
    }
    r.put(i, MarkupKind::Reference);
    // A named reference is covered completely by the pending characters, so the state stays as it
    // is and returnTo is not needed.
    passThen(st, name, MarkupKind::Reference, State(st.state));
}

} // namespace

// Reading a line in pieces gives the same states as reading it at once: what a look-ahead has
// settled travels in the state, and look-aheads may read beyond to. They do not see the next line,
// though, as at() gives Beyond after the line break.
TokenizerState Tokenize(QStringView line, int from, int to, TokenizerState st,
                        QList<MarkupRun>* runs)
{
    Reader r(line, runs);
    int i = from;
    while (i < to) {
        if (st.pending > 0) {
            // Stops at to and keeps the rest: with 3 pending and 2 characters left, 2 are put and
            // 1 waits for the next call.
            const int count = std::min(int(st.pending), to - i);
            r.put(i, MarkupKind(st.pendingKind), count);
            st.pending = quint8(st.pending - count);
            // Leftovers would make two states that read alike compare unequal, as the comparison
            // covers all the fields.
            if (st.pending == 0)
                st.pendingKind = 0;
            i += count;
            continue;
        }
        // A case that leaves i alone has to hand c to a state that takes it, at once or after
        // further changes. A pair of states handing c back and forth would never end the loop.
        const char16_t c = r.at(i);
        // Each case either takes c (and ++i) or changes the state and reads c again.
        switch (State(st.state)) {
        case Data:
            if (c == u'<') {
                const char16_t n1 = r.at(i + 1);
                if (isAlpha(n1)) {
                    r.put(i, MarkupKind::Tag);
                    st.state = TagName;
                    // The first letter is not consumed here; TagName has to see it to narrow the
                    // candidates. nameLength is 0 at this point, since endTag clears it.
                    st.candidates = AllCandidates;
                } else if (n1 == u'/') {
                    const char16_t n2 = r.at(i + 2);
                    if (isAlpha(n2)) {
                        startEndTag(r, i, st);
                    } else if (n2 == u'>') { // "</>" is dropped, as a tag would be
                        r.put(i, MarkupKind::Tag);
                        passThen(st, 2, MarkupKind::Tag, Data);
                    } else {
                        r.put(i, MarkupKind::Comment);
                        passThen(st, 1, MarkupKind::Comment, BogusComment);
                    }
                } else if (n1 == u'!') {
                    if (r.at(i + 2) == u'-' && r.at(i + 3) == u'-') {
                        r.put(i, MarkupKind::Comment);
                        passThen(st, 3, MarkupKind::Comment, CommentStart);
                    } else { // the doctype, and "<!…>" which a browser reads as a comment
                        r.put(i, MarkupKind::Declaration);
                        passThen(st, 1, MarkupKind::Declaration, DeclarationState);
                    }
                } else if (n1 == u'?') {
                    r.put(i, MarkupKind::Declaration);
                    st.state = DeclarationState;
                } else {
                    r.put(i, MarkupKind::Text);
                }
                ++i;
            } else if (c == u'&') {
                reference(r, i, st);
                ++i;
            } else {
                r.put(i++, MarkupKind::Text);
            }
            break;
        case RcData:
        case RawTextState:
        case ScriptData:
            if (c == u'<' && endTagAhead(r, i, st)) {
                startEndTag(r, i, st);
            } else if (c == u'&' && st.state == RcData) {
                reference(r, i, st);
            } else {
                r.put(i, rawKind(st));
                // The two dashes of "<!--" already count towards "-->", so reading goes on in
                // ScriptEscapedDashDash: in "<!-->" the ">" leads straight back to ScriptData.
                if (c == u'<' && st.state == ScriptData && r.at(i + 1) == u'!' &&
                    r.at(i + 2) == u'-' && r.at(i + 3) == u'-')
                    passThen(st, 3, MarkupKind::RawText, ScriptEscapedDashDash);
            }
            ++i;
            break;
        case ScriptEscaped:
        case ScriptEscapedDash:
        case ScriptEscapedDashDash:
            if (c == u'<') {
                if (endTagAhead(r, i, st)) {
                    startEndTag(r, i, st);
                } else {
                    r.put(i, MarkupKind::RawText);
                    const char16_t after = r.at(i + 7);
                    // "<script" takes 7 characters, so the one after it is at i + 7 and is passed
                    // as well. In "<!-- <script></script> --></script>" the first end tag only
                    // leads back to ScriptEscaped; the last one ends the element.
                    if (r.hasName(i + 1, "script", 6) &&
                        (isSpace(after) || after == u'/' || after == u'>'))
                        passThen(st, 7, MarkupKind::RawText, ScriptDoubleEscaped);
                    else
                        st.state = ScriptEscaped;
                }
            } else {
                r.put(i, MarkupKind::RawText);
                // Further dashes stay in ScriptEscapedDashDash, so "--->" closes as "-->" does.
                if (c == u'-')
                    st.state =
                        st.state == ScriptEscaped ? ScriptEscapedDash : ScriptEscapedDashDash;
                else if (c == u'>' && st.state == ScriptEscapedDashDash)
                    st.state = ScriptData;
                else
                    st.state = ScriptEscaped;
            }
            ++i;
            break;
        case ScriptDoubleEscaped:
        case ScriptDoubleEscapedDash:
        case ScriptDoubleEscapedDashDash:
            r.put(i, MarkupKind::RawText);
            if (c == u'<') {
                const char16_t after = r.at(i + 8);
                if (r.at(i + 1) == u'/' && r.hasName(i + 2, "script", 6) &&
                    (isSpace(after) || after == u'/' || after == u'>'))
                    passThen(st, 8, MarkupKind::RawText, ScriptEscaped);
                else
                    st.state = ScriptDoubleEscaped;
            } else if (c == u'-') {
                st.state = st.state == ScriptDoubleEscaped ? ScriptDoubleEscapedDash
                                                           : ScriptDoubleEscapedDashDash;
            } else if (c == u'>' && st.state == ScriptDoubleEscapedDashDash) {
                st.state = ScriptData;
            } else {
                st.state = ScriptDoubleEscaped;
            }
            ++i;
            break;
        case Plaintext:
            // Has no way out: nothing ends <plaintext>, so the rest of the text stays in this
            // state.
            r.put(i++, MarkupKind::Text);
            break;
        case TagName:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
                st.state = BeforeAttributeName;
            } else if (c == u'/') {
                r.put(i++, MarkupKind::Tag);
                st.state = SelfClosingStartTag;
            } else if (c == u'>') {
                endTag(r, i++, st);
            } else {
                r.put(i++, MarkupKind::Tag);
                for (int k = 0; k < int(std::size(RawElements)); ++k) {
                    const RawElement& e = RawElements[k];
                    // The length test comes first so that the name is not indexed past its end:
                    // the fourth letter of "xmpp" drops xmp. In "<st", the "s" leaves script and
                    // style, and the "t" leaves style alone.
                    if (st.nameLength >= e.length || lower(c) != char16_t(e.name[st.nameLength]))
                        st.candidates &= quint16(~(1u << k));
                }
                // Back to 0 once no element fits, so tags with different ordinary names reach
                // equal states. While a candidate remains the length is at most 9, that of
                // "plaintext".
                st.nameLength = st.candidates ? quint8(st.nameLength + 1) : 0;
            }
            break;
        case BeforeAttributeName:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
            } else if (c == u'/' || c == u'>') {
                // Both are left to AfterAttributeName, which reads c again and handles them.
                st.state = AfterAttributeName;
            } else if (c == u'=') { // starts a name, as a browser reads it
                r.put(i++, MarkupKind::AttributeName);
                st.state = AttributeName;
            } else {
                st.state = AttributeName;
            }
            break;
        case AttributeName:
            if (isSpace(c) || c == u'/' || c == u'>') {
                st.state = AfterAttributeName;
            } else if (c == u'=') {
                r.put(i++, MarkupKind::Tag);
                st.state = BeforeAttributeValue;
            } else {
                r.put(i++, MarkupKind::AttributeName);
            }
            break;
        case AfterAttributeName:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
            } else if (c == u'/') {
                r.put(i++, MarkupKind::Tag);
                st.state = SelfClosingStartTag;
            } else if (c == u'=') {
                r.put(i++, MarkupKind::Tag);
                st.state = BeforeAttributeValue;
            } else if (c == u'>') {
                endTag(r, i++, st);
            } else {
                st.state = AttributeName;
            }
            break;
        case BeforeAttributeValue:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
            } else if (c == u'"' || c == u'\'') {
                r.put(i++, MarkupKind::AttributeValue);
                st.state = c == u'"' ? AttributeValueDouble : AttributeValueSingle;
            } else if (c == u'>') {
                // A ">" right after "=" ends the tag, so the attribute gets no AttributeValue run
                // at all.
                endTag(r, i++, st);
            } else {
                st.state = AttributeValueUnquoted;
            }
            break;
        case AttributeValueDouble:
        case AttributeValueSingle:
            if (c == u'&') {
                reference(r, i++, st);
            } else {
                r.put(i++, MarkupKind::AttributeValue);
                // The state remembers which quote opened the value; the other one is plain
                // content, as in "it's".
                if (c == (st.state == AttributeValueDouble ? u'"' : u'\''))
                    st.state = AfterAttributeValueQuoted;
            }
            break;
        case AttributeValueUnquoted:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
                st.state = BeforeAttributeName;
            } else if (c == u'&') {
                reference(r, i++, st);
            } else if (c == u'>') {
                endTag(r, i++, st);
            } else {
                r.put(i++, MarkupKind::AttributeValue);
            }
            break;
        case AfterAttributeValueQuoted:
            if (isSpace(c)) {
                r.put(i++, MarkupKind::Tag);
                st.state = BeforeAttributeName;
            } else if (c == u'/') {
                r.put(i++, MarkupKind::Tag);
                st.state = SelfClosingStartTag;
            } else if (c == u'>') {
                endTag(r, i++, st);
            } else {
                st.state = BeforeAttributeName;
            }
            break;
        case SelfClosingStartTag:
            // A "/" that no ">" follows is dropped: in "<a/b>" the b is read as an attribute.
            if (c == u'>')
                endTag(r, i++, st);
            else
                st.state = BeforeAttributeName;
            break;
        case BogusComment:
        case DeclarationState:
            r.put(i++, st.state == BogusComment ? MarkupKind::Comment : MarkupKind::Declaration);
            if (c == u'>')
                st.state = Data;
            break;
        case CommentStart:
        case CommentStartDash:
            if (c == u'-') {
                r.put(i++, MarkupKind::Comment);
                // The second dash leads to CommentEnd, so "<!---->" closes as an empty comment.
                st.state = st.state == CommentStart ? CommentStartDash : CommentEnd;
            } else if (c == u'>') { // "<!-->" and "<!--->" end where they stand
                r.put(i++, MarkupKind::Comment);
                st.state = Data;
            } else {
                st.state = CommentState;
            }
            break;
        case CommentState:
            r.put(i++, MarkupKind::Comment);
            if (c == u'-')
                st.state = CommentEndDash;
            break;
        case CommentEndDash:
            if (c == u'-') {
                r.put(i++, MarkupKind::Comment);
                st.state = CommentEnd;
            } else {
                st.state = CommentState;
            }
            break;
        case CommentEnd:
        case CommentEndBang:
            if (c == u'>') {
                r.put(i++, MarkupKind::Comment);
                st.state = Data;
            } else if (c == u'!' && st.state == CommentEnd) {
                r.put(i++, MarkupKind::Comment);
                st.state = CommentEndBang;
            } else if (c == u'-') {
                r.put(i++, MarkupKind::Comment);
                // After "--" more dashes change nothing, so "--->" closes. After "--!" a dash
                // counts as the first of a new pair, and "--!->" does not close.
                st.state = st.state == CommentEnd ? CommentEnd : CommentEndDash;
            } else {
                st.state = CommentState;
            }
            break;
        case DecimalReference:
        case HexReference:
            if (st.state == DecimalReference ? isDigit(c) : isHex(c)) {
                r.put(i++, MarkupKind::Reference);
            } else {
                // The ";" belongs to the reference; another character is left for the state
                // returned to. In "&#65x" the "x" is read as text or as part of the value.
                if (c == u';')
                    r.put(i++, MarkupKind::Reference);
                st.state = st.returnTo;
                st.returnTo = 0;
            }
            break;
        }
    }
    return st;
}

TokenizerState TokenizeText(QStringView text, TokenizerState st, QList<MarkupRun>* all)
{
    qsizetype start = 0;
    QList<MarkupRun> runs;
    for (;;) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const QStringView line = text.mid(start, end - start);
        runs.clear();
        // The line break of each line but the last is read as a character of that line, so the
        // runs cover the text without gaps. Without all, no runs are collected and the loop below
        // has nothing to do.
        st = Tokenize(line, 0, int(line.size()) + (last ? 0 : 1), st, all ? &runs : nullptr);
        for (MarkupRun run : runs) {
            run.start += int(start);
            // Tokenize merges within a line only. For "a\nb" the lines give {0, 2} and, after the
            // shift, {2, 1}, which become the single run {0, 3}.
            if (!all->isEmpty() && all->last().kind == run.kind &&
                all->last().start + all->last().length == run.start)
                all->last().length += run.length;
            else
                all->append(run);
        }
        if (last)
            break;
        start = end + 1;
    }
    return st;
}

QList<MarkupRun> TokenizeText(QStringView text)
{
    QList<MarkupRun> all;
    TokenizeText(text, {}, &all);
    return all;
}

TokenizerPlace PlaceOf(const TokenizerState& st)
{
    // Tested first because state already names where reading goes on after the passed characters.
    // Between "<" and "/" of "</p>" it says TagName, though the name has not begun.
    if (st.pending > 0)
        return TokenizerPlace::Other;
    switch (State(st.state)) {
    case Data:
        return TokenizerPlace::Text;
    case RcData:
    case RawTextState:
    case ScriptData:
    case ScriptEscaped:
    case ScriptEscapedDash:
    case ScriptEscapedDashDash:
        return TokenizerPlace::RawText;
    case TagName:
        return TokenizerPlace::TagName;
    case BeforeAttributeName:
    case AttributeName:
    case AfterAttributeName:
        return TokenizerPlace::AttributeName;
    case BeforeAttributeValue:
        return TokenizerPlace::BeforeAttributeValue;
    case AttributeValueDouble:
    case AttributeValueSingle:
        return TokenizerPlace::QuotedValue;
    case AttributeValueUnquoted:
        return TokenizerPlace::UnquotedValue;
    // The double-escaped script states and Plaintext end up here as well: at those places the
    // element's own end tag would not be recognised.
    default:
        return TokenizerPlace::Other;
    }
}

} // namespace markup
