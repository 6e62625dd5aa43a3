// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/markup/MarkupTokenizer.h"

#include <QString>
#include <QStringList>

namespace markup
{

// Typing help for markup: which element "</" closes, and which names or values may follow
// what is typed. Everything reads the text before the caret, as a browser would.

enum class NameCase : quint8 { Lower, Upper };

// The case most of the page's tag names are written in; fallback where as many are written
// in each (or none).
NameCase CaseOfTags(QStringView text, NameCase fallback);
QString InCase(const QString& name, NameCase nameCase);

// The elements a browser still holds open at the end of text, outermost first, lower case:
// void elements never stay open, elements whose end tag may be left out end where a browser
// ends them, and comments and the contents of <script>, <style>, ... hold no tags.
QStringList OpenElements(QStringView text);

// What goes after "</" typed at the end of text (which ends with it): the innermost open
// element's name, in the page's case, and ">"; empty where "</" cannot start an end tag
// (in a comment, a tag, a value) or nothing is open.
QString EndTagCompletion(QStringView text);

enum class CompletionKind : quint8 { None, Element, Attribute, Value };

struct CompletionContext {
    CompletionKind kind = CompletionKind::None;
    QString prefix;    // what is typed of the name or value, as typed
    QString element;   // lower case: of the tag the caret is in (attributes, values)
    QString attribute; // lower case: whose value the caret is in
    QChar quote;       // that value's quote, if any
    QStringList given; // lower case: the attributes the tag already has
    friend bool operator==(const CompletionContext&, const CompletionContext&) = default;
};

// What may be completed at the end of text, which starts where the tokenizer is in state
// (best in text, before the tag the caret is in).
CompletionContext CompletionAt(QStringView text, TokenizerState state = {});

// The case completed names are written in: the page's majority; on a page without tags, the
// case of what is typed, else upper case, as the program's own tags are.
NameCase CompletionCase(QStringView page, QStringView prefix);

// The names or values that begin with the prefix, in any case; names written in nameCase.
QStringList CompletionCandidates(const CompletionContext& context, NameCase nameCase);

// What taking a candidate does: the typed prefix's last `replace` characters give way to
// text (0 when the prefix is already written as the candidate begins). An attribute that
// takes a value is followed by =" and a value by its closing quote, unless `next` (the
// character after the caret) is that quote already.
struct CompletionEdit {
    int replace = 0;
    QString text;
    friend bool operator==(const CompletionEdit&, const CompletionEdit&) = default;
};
CompletionEdit CompletionInsertion(const CompletionContext& context, const QString& candidate,
                                   QChar next = {});

} // namespace markup
