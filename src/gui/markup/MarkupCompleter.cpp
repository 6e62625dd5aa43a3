// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markup/MarkupCompleter.h"

#include "gui/markup/MarkupColouring.h"
#include "gui/view/DocumentTextEdit.h"
#include "text/pages/PageModel.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocument>

namespace markup
{

namespace
{
constexpr int ListRows = 8;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
} // namespace

MarkupCompleter::MarkupCompleter(DocumentTextEdit* view)
    : QObject(view), m_view(view), m_list(new QListView), m_model(new QStringListModel(this))
{
    // A window of its own so that no frame clips it, one that never takes the focus from the
    // text, and that a screen reader finds among the program's windows.
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setObjectName(QStringLiteral("lstCompletion"));
    m_list->setAccessibleName(QStringLiteral("入力補完"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setModel(m_model);
    m_list->setFont(view->font());
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_list->setCurrentIndex(index);
        take();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The text keeps the focus: say which name is chosen as a focused list would.
                if (!QAccessible::isActive() || !current.isValid() || !m_list->isVisible())
                    return;
                QAccessibleEvent event(m_list, QAccessible::Focus);
                event.setChild(current.row());
                QAccessible::updateAccessibility(&event);
            });
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
}

MarkupCompleter::~MarkupCompleter()
{
    delete m_list;
}

bool CompletesMarkup(DocumentTextEdit* view)
{
    return view->findChild<MarkupCompleter*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

QString MarkupCompleter::textBefore(int from, int to) const
{
    QString out;
    for (QTextBlock b = m_view->document()->findBlock(from); b.isValid(); b = b.next()) {
        const int start = std::max(from - b.position(), 0);
        if (b.position() + start >= to)
            break;
        if (!out.isNull())
            out += u'\n';
        out += b.text().mid(start, to - b.position() - start);
        if (b.position() + b.length() > to)
            break;
    }
    return out;
}

bool MarkupCompleter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The list's keys go to the list, not to a menu shortcut.
        if (watched == m_view && m_list->isVisible()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            if (k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Return ||
                k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp ||
                k == Qt::Key_PageDown)
                event->accept();
        }
        break;
    case QEvent::KeyPress: {
        if (watched != m_view || m_passing)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_list->isVisible() && listKey(key))
            return true;
        // The view handles the key first; what it typed is looked at afterwards.
        m_passing = true;
        QCoreApplication::sendEvent(m_view, key);
        m_passing = false;
        keyTyped(key);
        key->accept(); // delivered, to the view's parents too where it ignored it
        return true;
    }
    case QEvent::InputMethod:
        if (watched == m_view) {
            // An input method may send empty events between keys: only what composes or
            // commits closes the list.
            const auto* input = static_cast<QInputMethodEvent*>(event);
            m_composing = !input->preeditString().isEmpty();
            if (m_composing || !input->commitString().isEmpty())
                hide();
        }
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        hide();
        break;
    default:
        break;
    }
    return false;
}

bool MarkupCompleter::listKey(QKeyEvent* key)
{
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return false;
    int row = m_list->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        take();
        return true;
    case Qt::Key_Up:
        row = (row + rows - 1) % rows;
        break;
    case Qt::Key_Down:
        row = (row + 1) % rows;
        break;
    case Qt::Key_PageUp:
        row = std::max(row - ListRows, 0);
        break;
    case Qt::Key_PageDown:
        row = std::min(row + ListRows, rows - 1);
        break;
    default:
        return false;
    }
    m_list->setCurrentIndex(m_model->index(row));
    return true;
}

void MarkupCompleter::keyTyped(QKeyEvent* key)
{
    const QString text = key->text();
    const int caret = m_view->textCursor().position();
    if (m_composing || text.size() != 1 || m_view->textCursor().hasSelection() || caret < 1 ||
        m_view->document()->characterAt(caret - 1) != text[0]) {
        // Not typed: a caret move or another edit, where the list follows the caret.
        if (m_list->isVisible())
            update(false);
        return;
    }
    const QChar c = text[0];
    const QChar before = caret >= 2 ? m_view->document()->characterAt(caret - 2) : QChar();
    if (c == u'/' && before == u'<')
        closeEndTag();
    else if (m_list->isVisible())
        update(false);
    else if ((isAsciiLetter(c) && before == u'<') || c == u' ' || c == u'"' || c == u'\'')
        update(true);
}

void MarkupCompleter::closeEndTag()
{
    hide();
    QTextCursor cursor = m_view->textCursor();
    const QString name = EndTagCompletion(textBefore(0, cursor.position()));
    if (name.isEmpty())
        return;
    m_view->page()->typeText(cursor, name);
    m_view->setTextCursor(cursor);
}

void MarkupCompleter::update(bool open)
{
    const int caret = m_view->textCursor().position();
    const auto [from, state] = MarkupColouring::of(m_view)->textStateBefore(caret);
    m_context = CompletionAt(textBefore(from, caret), state);
    if (m_context.kind == CompletionKind::None || m_view->textCursor().hasSelection()) {
        hide();
        return;
    }
    if (open)
        m_case =
            CompletionCase(textBefore(0, m_view->document()->characterCount()), m_context.prefix);
    const QStringList names = CompletionCandidates(m_context, m_case);
    if (names.isEmpty() ||
        (names.size() == 1 && names[0].compare(m_context.prefix, Qt::CaseInsensitive) == 0)) {
        hide(); // nothing left to complete
        return;
    }
    const QString chosen = m_list->currentIndex().data().toString();
    m_model->setStringList(names);
    const qsizetype keep = names.indexOf(chosen);
    m_list->setCurrentIndex(m_model->index(keep < 0 ? 0 : int(keep)));
    place();
    m_list->show();
}

void MarkupCompleter::place()
{
    const int rows = std::min(m_model->rowCount(), ListRows);
    const int frame = 2 * m_list->frameWidth();
    int width = m_list->sizeHintForColumn(0) + frame + 8;
    if (m_model->rowCount() > ListRows)
        width += m_list->verticalScrollBar()->sizeHint().width();
    const int height = rows * m_list->sizeHintForRow(0) + frame;
    // Under the start of what is typed of the name, so the names line up with it.
    const int start = m_view->textCursor().position() - int(m_context.prefix.size());
    const QRect caret = m_view->positionRect(start).united(m_view->cursorRect());
    QPoint at = m_view->viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 2));
    const QRect screen = m_view->screen()->availableGeometry();
    if (at.y() + height > screen.bottom())
        at.setY(m_view->viewport()->mapToGlobal(caret.topLeft()).y() - height - 2);
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width)));
    m_list->setGeometry(QRect(at, QSize(width, height)));
}

void MarkupCompleter::take()
{
    const QString chosen = m_list->currentIndex().data().toString();
    hide();
    if (chosen.isEmpty())
        return;
    QTextCursor cursor = m_view->textCursor();
    const CompletionEdit edit =
        CompletionInsertion(m_context, chosen, m_view->document()->characterAt(cursor.position()));
    if (edit.replace > 0)
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, edit.replace);
    m_view->page()->typeText(cursor, edit.text);
    m_view->setTextCursor(cursor);
    if (m_context.kind == CompletionKind::Attribute && edit.text.endsWith(u'"'))
        update(true); // the values of an attribute that has a few
}

void MarkupCompleter::hide()
{
    if (m_list->isVisible())
        m_list->hide();
}

void CompleteMarkup(QWidget* window, bool on)
{
    if (!window)
        return;
    for (DocumentTextEdit* view : window->findChildren<DocumentTextEdit*>()) {
        auto* completer = view->findChild<MarkupCompleter*>(QString(), Qt::FindDirectChildrenOnly);
        if (on && !completer) {
            new MarkupCompleter(view);
            MarkupColouring::of(view); // keeps the states from now on
        } else if (!on && completer) {
            delete completer;
            auto* colouring = view->document()->findChild<MarkupColouring*>(
                QString(), Qt::FindDirectChildrenOnly);
            if (colouring && !colouring->paints())
                delete colouring;
        }
    }
}

void CompleteMarkupInArea(QMdiArea* area, bool on)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        CompleteMarkup(sub->widget(), on);
}

} // namespace markup
