// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/markup/MarkupCompletion.h"

#include <QObject>

class DocumentTextEdit;
class QEvent;
class QKeyEvent;
class QListView;
class QMdiArea;
class QStringListModel;
class QWidget;

namespace markup
{

// Typing help in one document view: "</" is followed by the name of the element still open
// and ">", and a list offers element names after "<" and a letter, attribute names after a
// space in a start tag and the values of an attribute that has a few. Tab or Enter takes the
// chosen one, Esc closes the list, typing narrows it. It watches the keys the view gets and
// types through the page as typing does, so a completion joins the undo step of the typing
// around it. Nothing happens during input-method composition.
class MarkupCompleter : public QObject
{
    Q_OBJECT
public:
    explicit MarkupCompleter(DocumentTextEdit* view);
    ~MarkupCompleter() override;

    // The list (a window of its own, shown under the caret without taking the focus).
    QListView* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool listKey(QKeyEvent* key);
    void keyTyped(QKeyEvent* key);
    void closeEndTag();
    // Reads what may be completed at the caret; shows the list if open, else only narrows it.
    void update(bool open);
    void take();
    void hide();
    void place();
    QString textBefore(int from, int to) const;

    DocumentTextEdit* m_view;
    QListView* m_list;
    QStringListModel* m_model;
    CompletionContext m_context;
    NameCase m_case = NameCase::Upper;
    bool m_composing = false;
    bool m_passing = false; // a key on its way to the view
};

// Whether a view has typing help.
bool CompletesMarkup(DocumentTextEdit* view);
// Turns the typing help of a window's document views on or off.
void CompleteMarkup(QWidget* window, bool on);
// ... of every child window of the area.
void CompleteMarkupInArea(QMdiArea* area, bool on);

} // namespace markup
