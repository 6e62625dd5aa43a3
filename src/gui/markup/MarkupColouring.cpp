// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markup/MarkupColouring.h"

#include "gui/markup/MarkupCompleter.h"
#include "gui/view/DocumentTextEdit.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextDocument>
#include <algorithm>
#include <optional>

namespace markup
{

namespace
{
// A state is kept every so many characters of a line, as the view keeps its x marks.
constexpr int MarkEvery = 64;
// Characters read after an edit to find where the colours agree again; the rest is read when
// it is painted.
constexpr int EditBudget = 8192;
} // namespace

QColor MarkupColour(MarkupKind kind)
{
    // Each at least 4.5 : 1 against the text area's pale green (238, 255, 238).
    switch (kind) {
    case MarkupKind::Text:
        break;
    case MarkupKind::Tag:
        return QColor(0x00, 0x00, 0xC8);
    case MarkupKind::AttributeName:
        return QColor(0x8B, 0x00, 0x8B);
    case MarkupKind::AttributeValue:
        return QColor(0xB2, 0x22, 0x22);
    case MarkupKind::Comment:
        return QColor(0x00, 0x70, 0x70);
    case MarkupKind::Reference:
        return QColor(0xA8, 0x58, 0x00);
    case MarkupKind::Declaration:
        return QColor(0x6A, 0x4C, 0x9C);
    case MarkupKind::RawText:
        return QColor(0x5F, 0x5F, 0x00);
    }
    return {};
}

MarkupColouring::MarkupColouring(DocumentTextEdit* view, bool paints)
    : QObject(view->document()), m_view(view), m_doc(view->document()), m_paints(paints)
{
    for (int k = 1; k < MarkupKindCount; ++k)
        m_colours[size_t(k)] = MarkupColour(MarkupKind(k));
    reset();
    connect(m_doc, &QTextDocument::contentsChange, this, &MarkupColouring::contentsChange);
    if (m_paints)
        m_view->setColouring(this);
}

MarkupColouring::~MarkupColouring()
{
    // Deleted with the document, which the view deletes first, or on its own.
    if (m_paints)
        m_view->setColouring(nullptr);
}

void MarkupColouring::setPaints(bool on)
{
    if (on == m_paints)
        return;
    m_paints = on;
    m_view->setColouring(on ? this : nullptr);
}

MarkupColouring* MarkupColouring::of(DocumentTextEdit* view)
{
    auto* colouring =
        view->document()->findChild<MarkupColouring*>(QString(), Qt::FindDirectChildrenOnly);
    return colouring ? colouring : new MarkupColouring(view, false);
}

void MarkupColouring::coloursChanged(int from, int to)
{
    if (m_paints)
        m_view->coloursChanged(from, to);
}

std::pair<int, TokenizerState> MarkupColouring::textStateBefore(int position)
{
    const QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid() || size_t(block.blockNumber()) >= m_lines.size())
        return {0, {}};
    int line = block.blockNumber();
    int at = position - block.position();
    reach(line, at);
    // A tag seldom spans more lines than this.
    constexpr int LinesBack = 32;
    for (int back = 0;; ++back, --line) {
        const std::vector<Mark>& marks = m_lines[size_t(line)].marks;
        for (auto m = marks.rbegin(); m != marks.rend(); ++m) {
            const TokenizerPlace place = PlaceOf(m->state);
            if (m->at <= at && (place == TokenizerPlace::Text || place == TokenizerPlace::RawText))
                return {m_doc->findBlockByNumber(line).position() + m->at, m->state};
        }
        if (back == LinesBack || line == 0)
            return {m_doc->findBlockByNumber(line).position(), marks.front().state};
        at = m_lines[size_t(line - 1)].length;
    }
}

void MarkupColouring::reset()
{
    m_lines.assign(size_t(m_doc->blockCount()), Line());
    size_t i = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid() && i < m_lines.size(); b = b.next())
        m_lines[i++].length = b.length() - 1;
    m_lines.front().marks.push_back({0, {}});
    m_frontier = 0;
    m_cachedLine = -1;
}

const QString& MarkupColouring::textOf(int line)
{
    if (line != m_cachedLine) {
        m_cachedText = m_doc->findBlockByNumber(line).text();
        m_cachedLine = line;
    }
    return m_cachedText;
}

void MarkupColouring::finishLine(int line, int upTo)
{
    Line& l = m_lines[size_t(line)];
    const QString& text = textOf(line);
    Mark cur = l.marks.back();
    while (cur.at < upTo) {
        const int next = std::min(cur.at + MarkEvery, upTo);
        cur.state = Tokenize(text, cur.at, next, cur.state);
        cur.at = next;
        if (cur.at <= l.length)
            l.marks.push_back(cur);
    }
    if (upTo <= l.length)
        return;
    l.end = cur.state;
    m_frontier = line + 1;
    if (size_t(m_frontier) < m_lines.size())
        m_lines[size_t(m_frontier)].marks.assign(1, {0, l.end});
}

void MarkupColouring::reach(int line, int at)
{
    while (m_frontier < line)
        finishLine(m_frontier, m_lines[size_t(m_frontier)].length + 1);
    if (m_frontier == line && m_lines[size_t(line)].marks.back().at + MarkEvery <= at)
        finishLine(line, at - at % MarkEvery);
}

const MarkupColouring::Mark& MarkupColouring::markBefore(int line, int at) const
{
    const std::vector<Mark>& marks = m_lines[size_t(line)].marks;
    auto it = std::upper_bound(marks.begin(), marks.end(), at,
                               [](int a, const Mark& m) { return a < m.at; });
    return *std::prev(it);
}

QList<MarkupRun> MarkupColouring::runs(const QTextBlock& block, int from, int length)
{
    QList<MarkupRun> out;
    const int line = block.blockNumber();
    if (line < 0 || size_t(line) >= m_lines.size() || length <= 0)
        return out;
    reach(line, from);
    const Mark& mark = markBefore(line, from);
    const QString& text = textOf(line);
    const int to = std::min(from + length, int(text.size()));
    QList<MarkupRun> all;
    Tokenize(text, mark.at, to, mark.state, &all);
    for (MarkupRun r : all) {
        const int s = std::max(r.start, from);
        const int e = std::min(r.start + r.length, to);
        if (s < e)
            out.append({s - from, e - s, r.kind});
    }
    return out;
}

QList<TextColouring::Run> MarkupColouring::colours(const QTextBlock& block, int from, int length)
{
    QList<Run> out;
    for (const MarkupRun& r : runs(block, from, length)) {
        if (r.kind != MarkupKind::Text)
            out.append({r.start, r.length, m_colours[size_t(r.kind)]});
    }
    return out;
}

void MarkupColouring::contentsChange(int position, int removed, int added)
{
    m_cachedLine = -1;
    const int newCount = m_doc->blockCount();
    const int oldCount = int(m_lines.size());
    const int delta = newCount - oldCount;
    QTextBlock first = m_doc->findBlock(position);
    if (!first.isValid())
        first = m_doc->lastBlock();
    const int b0 = first.blockNumber();
    const int off0 = std::max(0, position - first.position());
    const int endPos = std::clamp(position + added, 0, m_doc->characterCount() - 1);
    QTextBlock last = m_doc->findBlock(endPos);
    if (!last.isValid())
        last = m_doc->lastBlock();
    const int b1 = last.blockNumber();
    const int end1 = endPos - last.position(); // where the edit ends in line b1
    const int b1Old = b1 - delta;
    const int tail = last.length() - 1 - end1; // characters after the edit in line b1
    const int end1Old = b1Old >= 0 && b1Old < oldCount ? m_lines[size_t(b1Old)].length - tail : -1;
    if (b0 >= oldCount || b1Old < b0 || b1Old >= oldCount || end1Old < 0 ||
        (b1Old == b0 && (end1Old < off0 || end1Old - off0 != removed))) {
        // Not a change this colouring can follow: read everything again.
        reset();
        coloursChanged(0, m_doc->characterCount());
        return;
    }
    const int oldFrontier = m_frontier;
    const bool known = b0 <= oldFrontier;

    // What stays true: states well before the edit, and after it the old states, which only
    // count once the new ones agree with them.
    std::vector<Mark> head;
    std::vector<Mark> tailCandidates;
    std::optional<TokenizerState> tailEnd;
    if (known) {
        for (const Mark& m : m_lines[size_t(b0)].marks) {
            if (m.at != 0 && m.at + LookAhead > off0)
                break;
            head.push_back(m);
        }
        if (oldFrontier >= b1Old) {
            for (const Mark& m : m_lines[size_t(b1Old)].marks) {
                if (m.at >= end1Old)
                    tailCandidates.push_back({m.at - end1Old + end1, m.state});
            }
        }
        if (oldFrontier > b1Old)
            tailEnd = m_lines[size_t(b1Old)].end;
    }
    std::vector<Line> fresh(size_t(b1 - b0 + 1));
    QTextBlock b = first;
    for (Line& l : fresh) {
        l.length = b.length() - 1;
        b = b.next();
    }
    fresh.front().marks = std::move(head);
    const auto replaced = m_lines.begin() + b0;
    if (b1 == b1Old) {
        std::move(fresh.begin(), fresh.end(), replaced);
    } else {
        m_lines.erase(replaced, m_lines.begin() + b1Old + 1);
        m_lines.insert(m_lines.begin() + b0, std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
    }
    if (oldFrontier > b1Old)
        m_frontier = oldFrontier + delta;
    if (!known)
        return;

    // Lines after b1 up to this one keep what was read of them (the last one is partial).
    const int keptUpTo = oldFrontier >= b1Old ? oldFrontier + delta : -1;
    const int changedFrom = last.position() + last.length();
    const auto colourChangedUpTo = [&](int line, int at) {
        const int to = m_doc->findBlockByNumber(line).position() + at;
        if (line > b1 && to > changedFrom)
            coloursChanged(changedFrom, to);
    };
    int budget = EditBudget;
    int line = b0;
    std::vector<Mark> candidates;
    std::optional<TokenizerState> candidateEnd;
    for (;;) {
        Line& l = m_lines[size_t(line)];
        candidates.clear();
        candidateEnd.reset();
        if (line > b1) {
            candidates = std::move(l.marks);
            if (line < keptUpTo)
                candidateEnd = l.end;
            l.marks.assign(1, {0, m_lines[size_t(line - 1)].end});
        } else {
            if (line > b0)
                l.marks.assign(1, {0, m_lines[size_t(line - 1)].end});
            if (line == b1) {
                candidates = std::move(tailCandidates);
                candidateEnd = tailEnd;
            }
        }
        // The last line read before is known only as far as its marks go.
        const bool partial = line == keptUpTo && !candidateEnd;
        const QString& text = textOf(line);
        Mark cur = l.marks.back();
        size_t next = 0;
        for (;;) {
            while (next < candidates.size() && candidates[next].at < cur.at)
                ++next;
            if (next < candidates.size() && candidates[next].at == cur.at) {
                if (candidates[next].state == cur.state) {
                    // The rest reads as before.
                    while (!l.marks.empty() && l.marks.back().at >= cur.at)
                        l.marks.pop_back();
                    l.marks.insert(l.marks.end(), candidates.begin() + long(next),
                                   candidates.end());
                    if (candidateEnd)
                        l.end = *candidateEnd;
                    m_frontier = oldFrontier + delta;
                    colourChangedUpTo(line, cur.at);
                    return;
                }
                ++next;
            }
            if (cur.at > l.length)
                break;
            if (partial && next >= candidates.size()) {
                // Nothing more to compare with: the rest is read when painted.
                m_frontier = line;
                colourChangedUpTo(newCount - 1, m_lines.back().length + 1);
                return;
            }
            if (budget <= 0) {
                // Left to be read when painted.
                for (int k = line + 1; k <= keptUpTo && k < newCount; ++k)
                    m_lines[size_t(k)].marks.clear();
                m_frontier = line;
                colourChangedUpTo(newCount - 1, m_lines.back().length + 1);
                return;
            }
            int to = std::min(cur.at + MarkEvery, l.length + 1);
            if (next < candidates.size())
                to = std::min(to, candidates[next].at);
            cur.state = Tokenize(text, cur.at, to, cur.state);
            budget -= to - cur.at;
            cur.at = to;
            if (cur.at <= l.length && cur.at >= l.marks.back().at + MarkEvery)
                l.marks.push_back(cur);
        }
        l.end = cur.state;
        if (candidateEnd && *candidateEnd == cur.state) {
            m_frontier = oldFrontier + delta;
            colourChangedUpTo(line, l.length + 1);
            return;
        }
        if (line + 1 >= newCount || line + 1 > keptUpTo) {
            // Past what was known: the rest is read when painted.
            m_frontier = line + 1;
            if (line + 1 < newCount)
                m_lines[size_t(line + 1)].marks.assign(1, {0, l.end});
            colourChangedUpTo(newCount - 1, m_lines.back().length + 1);
            return;
        }
        ++line;
    }
}

void ColourMarkup(QWidget* window, bool on)
{
    if (!window)
        return;
    for (DocumentTextEdit* view : window->findChildren<DocumentTextEdit*>()) {
        auto* colouring =
            view->document()->findChild<MarkupColouring*>(QString(), Qt::FindDirectChildrenOnly);
        if (on && !colouring)
            new MarkupColouring(view);
        else if (colouring && (on || CompletesMarkup(view)))
            colouring->setPaints(on); // the typing help reads its states
        else if (!on)
            delete colouring;
    }
}

void ColourMarkupInArea(QMdiArea* area, bool on)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        ColourMarkup(sub->widget(), on);
}

} // namespace markup
