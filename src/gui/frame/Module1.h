// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/DocumentWindows.h"
#include "text/pages/OpenPages.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace frame
{
class MainFrame;
}

// What the whole program shares. One object, made by Main (or by a test) and handed to frmMain.
struct Module1 {
    frame::MainFrame* MainForm = nullptr;
    // Last document path chosen or used; the command-line text at start.
    QString CurrentPath;
    // The text area remembered by the search and Table Maker commands. Its window may be
    // closed at any time; the QPointer then reads as none.
    QPointer<QWidget> TargetText;
    // Every open page, and the news of new ones.
    pages::OpenPages Pages;
    // The news of new document windows.
    frame::DocumentWindows Windows;
};
