// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/documents/TextArea.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct Module1;

namespace documents
{

inline const QString TableMakerCaption = QStringLiteral("TABLE Maker");

// The one place that decides which text a command acts on: the widget named txtText of the
// main window's active child window, or none.
QWidget* ActiveTextWidget(QMdiArea* area);
TextArea ActiveTextArea(QMdiArea* area);

// The child window that holds a widget, or null.
QMdiSubWindow* ChildWindowOf(QWidget* widget);

// With the Table Maker in front, the remembered text area takes the focus and its window
// becomes the active child, so that a tag lands in the document.
void RedirectFromTableMaker(Module1& module);

// Focus to the text area and its window to the front: focus alone activates the child only
// while the main window is the active window.
void FocusAndActivate(QMdiArea* area, QWidget* textWidget);

} // namespace documents
