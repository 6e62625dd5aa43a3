// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
namespace frame
{
class MainFrame;
}
struct Module1;

// The search and replace dialog, a child window of the main window. It works on
// Module1::TargetText. Its positions count characters from 1, a CR LF as two.
class frmSearch : public QWidget
{
    Q_OBJECT
public:
    explicit frmSearch(Module1& module, QWidget* parent = nullptr);

    QLabel* lblKensaku = nullptr;
    QLineEdit* txtKensaku = nullptr;
    QLabel* lblOkikae = nullptr;
    QLineEdit* txtOkikae = nullptr;
    QGroupBox* fraOption = nullptr;
    QPushButton* cmdTugi = nullptr;
    QPushButton* CmdSubete = nullptr;

    // Kept while the window is open; a new window starts afresh.
    QString SourceText;
    QString FindText;
    QString ReplaceText;
    int SearchStart = 1;
    int FindLength = 0;
    int FoundAt = 0;

    // Places the child window and resets the state; `sub` is the child window that holds this.
    void Form_Load(QMdiSubWindow* sub);

public slots:
    void cmdTugi_Click();
    void CmdSubete_Click();

private:
    // False when the remembered text area's window has been closed.
    bool readTexts();

    Module1& m;
};

namespace tools
{

inline const QString SearchCaption = QStringLiteral("検索");

// The search command: aims the search dialog at the active child's text area and shows it.
// Without a text area to aim at it does nothing.
void SearchCommand(frame::MainFrame& main);

// The main window's open search dialog, or null.
frmSearch* OpenSearchDialog(frame::MainFrame& main);

} // namespace tools
