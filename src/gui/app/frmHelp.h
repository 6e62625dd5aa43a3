// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace frame
{
class MainFrame;
}

// The help file: HTML pages, the contents page under this name.
inline const QString HelpFileName = QStringLiteral("brenn.hlp");

// The help viewer: a window of its own, owned by the main window but not modal. Closing it
// only hides it, so it keeps its place while the program runs; its place and size are kept in
// the settings for the next run too.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget* owner);
    ~frmHelp() override;

    // Opens the help file at its contents page and brings the viewer forward.
    void ShowContents();
    // The same, with the help file looked for in these folders, in order.
    void ShowContents(const QStringList& folders);
    QTextBrowser* browser() const { return m_browser; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The first showing: the kept place and size, or the default size, inside the screen.
    void placeOnScreen();
    void keepPlace();

    bool m_placed = false;
    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
};

// The Help command: returns at once, the viewer showing the contents page.
void ShowHelpContents(frame::MainFrame& frame);
