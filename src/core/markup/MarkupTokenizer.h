// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringView>
#include <QtGlobal>

namespace markup
{

// What a character of a page is, for colouring: where a browser's tokenizer would see a tag,
// a comment, a character reference and so on.
enum class MarkupKind : quint8 {
    Text,           // the document's text colour
    Tag,            // element names, the brackets, "=" and the spaces between attributes
    AttributeName,  //
    AttributeValue, // with its quotes
    Comment,        // "<!-- -->", and "</ …>" which a browser also reads as a comment
    Reference,      // "&amp;", "&#12354;", "&#x3042;": what a browser decodes
    Declaration,    // "<!DOCTYPE …>", "<!…>", "<?…>"
    RawText,        // the contents of <script> and <style>
};
constexpr int MarkupKindCount = 8;

// Where the tokenizer stands between two characters: all it needs to go on from there. Two
// equal states read the same text alike, so after an edit reading can stop where the state
// agrees with the one kept from before.
struct TokenizerState {
    quint8 state = 0;
    quint8 pending = 0; // characters already classed by a look ahead, still to pass
    quint8 pendingKind = 0;
    quint8 returnTo = 0;    // the state a numeric character reference returns to
    quint8 element = 0;     // in raw text: which element's end tag ends it (1-based)
    quint8 nameLength = 0;  // of the tag name being read, up to 255
    quint16 candidates = 0; // the raw-text elements a start tag's name may still be
    friend bool operator==(const TokenizerState&, const TokenizerState&) = default;
};

struct MarkupRun {
    int start;
    int length;
    MarkupKind kind;
    friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

// How far the tokenizer may read past a character to class it (the longest reference name
// and the character after it). A state kept at position p depends on the text before
// p + LookAhead only.
constexpr int LookAhead = 40;

// Reads line[from, to) in state and returns the state at to. Each line is followed by a line
// break, which stands at index line.size() (to may be line.size() + 1 to read it); so is the
// last one, as the saved file ends with one. Appends the runs of the characters read to runs
// (when given), neighbours of one kind merged.
TokenizerState Tokenize(QStringView line, int from, int to, TokenizerState state,
                        QList<MarkupRun>* runs = nullptr);

// The runs of a whole text whose lines are split by '\n', from the start, positions in the
// whole text. For tests and tools; the document view reads line by line.
QList<MarkupRun> TokenizeText(QStringView text);
// Reads such a text from state and returns the state at its end (appending its runs when
// given, positions in the text).
TokenizerState TokenizeText(QStringView text, TokenizerState state, QList<MarkupRun>* runs);

// Where a state stands, as far as typing help needs to know.
enum class TokenizerPlace : quint8 {
    Text,                 // in text, where a tag may start
    RawText,              // in the contents of <script>, <style>, <title>, ..., up to their end tag
    TagName,              // in the name of a tag
    AttributeName,        // before, in or after an attribute's name
    BeforeAttributeValue, // after the "="
    QuotedValue,          // in an attribute value in quotes
    UnquotedValue,        //
    Other,                // comments, declarations, references, the end of a tag
};
TokenizerPlace PlaceOf(const TokenizerState& state);

} // namespace markup
