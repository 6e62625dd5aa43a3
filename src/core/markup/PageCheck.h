// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/Utf8.h"

#include <QList>
#include <QString>

namespace markup
{

enum class ProblemKind { Error, Warning };

// Codes of the problems the checker finds itself; libtidy's own codes are below 1000.
enum CheckCode : int {
    MissingFile = 1001,     // a relative link's target is not beside the page
    CaseMismatch = 1002,    // it is there under another case of its name
    MissingAnchor = 1003,   // "#name" names no id and no <a name> of the page
    UndecodableByte = 1004, // a byte the page's encoding cannot read, kept as it was
    CharsetMismatch = 1005, // a <meta> declares another encoding than the page's
};

struct PageProblem {
    int line = 1;     // from 1
    int column = 1;   // from 1, in characters
    int position = 0; // in the page's text, CR LF counting two
    ProblemKind kind = ProblemKind::Warning;
    int code = 0; // libtidy's message code, or a CheckCode
    QString message;
    friend bool operator==(const PageProblem&, const PageProblem&) = default;
};

enum class CheckStatus {
    Checked,
    NotText,  // binary data: nothing is checked
    TooLarge, // more than MaxCheckedCharacters
    Failed,   // libtidy could not read it
};

struct PageCheckResult {
    CheckStatus status = CheckStatus::Checked;
    QList<PageProblem> problems; // in the order of the page
    int omitted = 0;             // problems beyond MaxListedProblems, not listed
};

constexpr qsizetype MaxCheckedCharacters = 1'000'000;
constexpr int MaxListedProblems = 2000;

// The page's markup (libtidy, in the mode its doctype names; a page without one as the
// program's templates are: HTML 4.01 Transitional, or Frameset) and its links. folder: where
// the page's file lies; empty for a page never saved, whose relative links are not looked
// for. Reads the file system only; never changes the text.
PageCheckResult CheckPage(const QString& text, const QString& folder,
                          platform::PageEncoding encoding);

// The page's links alone, found and placed as CheckPage finds them (no markup check): the
// MissingFile, CaseMismatch and MissingAnchor problems, in the order of the page. None for a
// text CheckPage would not check.
QList<PageProblem> CheckPageLinks(const QString& text, const QString& folder);

// The Japanese text of a libtidy message code with its arguments in order; a code without a
// text of its own gets a general one that names it.
QString TidyMessageText(int code, const QStringList& arguments);
// Whether a code has a text of its own.
bool HasTidyMessageText(int code);

} // namespace markup
