// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/platform/CommonDialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;

namespace frame
{
class MainFrame;
}

// The Table Maker: a grid of 14 columns by 11 rows of cells that becomes table markup in a
// new document, and is kept in grid files.
class frmTable : public QWidget
{
    Q_OBJECT
public:
    explicit frmTable(frame::MainFrame& main, QWidget* parent = nullptr);

    // Cell index = 14 × row + column.
    QLineEdit* inText(int index) const { return m_cells.at(index); }
    // Label1 to Label11 head the rows, Label12 to Label25 the columns.
    QLabel* Label(int number) const { return m_labels.at(number - 1); }
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;

    // The Table Maker's own file dialog; it keeps the last chosen name while the window lives.
    platform::CommonDialog CommonDialog;

    // The texts of all cells in index order.
    QStringList cellTexts() const;

    // Gives the child window its fixed outer size; `sub` is the child window that holds this.
    void Form_Load(QMdiSubWindow* sub);

    // Table markup of the filled part of the grid, with the border 1 or 0.
    void MakeTable(int border);
    void Clear();
    void SaveGridCsv();
    void LoadGridCsv();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

private:
    frame::MainFrame& m_main;
    QList<QLineEdit*> m_cells;
    QList<QLabel*> m_labels;
};

namespace tools
{

inline const QString GridFileFilter =
    QStringLiteral("ﾃｰﾌﾞﾙﾌｧｲﾙ (.csv)|*.csv|すべてのﾌｧｲﾙ (*.*)|*.*");
inline const QString NoDataMessage = QStringLiteral("データが入力されていません！");

// The Table Maker command: remembers the active child's text area (when it has one) and
// shows the Table Maker, or brings the open one forward with its cells unchanged.
void TableMakerCommand(frame::MainFrame& main);

// The open Table Maker, or null.
frmTable* OpenTableMaker(frame::MainFrame& main);

} // namespace tools
