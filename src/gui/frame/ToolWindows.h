// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/MainFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace frame
{

// The open instance of a single-instance tool window, or null.
template <class T> T* FindToolWindow(MainFrame& frame)
{
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList()) {
        if (auto* window = qobject_cast<T*>(sub->widget()))
            return window;
    }
    return nullptr;
}

// Adds a tool window as a child with a fixed border and only a close box; it is deleted when
// closed, and its caption and icon are the content's.
QMdiSubWindow* AddToolWindow(MainFrame& frame, QWidget* content);

// Moves a child window left and up just enough that it lies wholly inside the area, clear of
// the scroll bars the area may come to show, where it
// fits; a child larger than the area keeps its top-left corner inside, its caption in reach.
void KeepInArea(MainFrame& frame, QMdiSubWindow* sub);

// Brings an open tool window forward, restoring it when minimized, as the active child.
void RaiseToolWindow(MainFrame& frame, QWidget* content);

} // namespace frame
