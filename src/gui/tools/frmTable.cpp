// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/frmTable.h"

#include "core/platform/Files.h"
#include "core/platform/TableText.h"
#include "core/tools/FilePieces.h"
#include "core/tools/TableGrid.h"
#include "core/tools/ValueReader.h"
#include "gui/documents/ActiveText.h"
#include "gui/documents/FileCommands.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/Module1.h"
#include "gui/frame/ToolWindows.h"
#include "gui/markup/TableWriter.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Fonts.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"
#include "gui/tools/ToolControls.h"
#include "gui/tools/frmColor.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using platform::twips;

namespace
{

const QColor Grey(192, 192, 192);
const QColor PaleGreen(238, 255, 238);
const QColor PaleBlue(241, 241, 255);

// 0 to 9 in full-width digits, 10 and up in ASCII.
QString headerCaption(int number)
{
    return number < 10 ? QString(QChar(char16_t(0xFF10 + number))) : QString::number(number);
}

QLabel* makeHeader(QWidget* parent, int number, int caption, const QRect& place)
{
    auto* label = new QLabel(headerCaption(caption), parent);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(place);
    return label;
}

} // namespace

frmTable::frmTable(frame::MainFrame& main, QWidget* parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmTable"));
    setWindowTitle(documents::TableMakerCaption);
    setWindowIcon(platform::Picture(QStringLiteral(":/pictures/tablemaker.png")));
    setFont(platform::PGothicFont(9));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Grey);
    setPalette(pal);
    setAutoFillBackground(true);

    for (int r = 0; r < tools::GridRows; ++r)
        m_labels.append(makeHeader(this, r + 1, r, twips(120, 360 + 360 * r, 255, 255)));
    for (int c = 0; c < tools::GridColumns; ++c)
        m_labels.append(makeHeader(this, c + 12, c, twips(480 + 720 * c, 120, 735, 255)));

    for (int i = 0; i < tools::GridCells; ++i) {
        const int r = i / tools::GridColumns;
        const int c = i % tools::GridColumns;
        // inText(6) alone is wider and reaches over its right neighbour.
        const int width = i == 6 ? 855 : 735;
        QLineEdit* cell = tools::makeBox(this, QStringLiteral("inText(%1)").arg(i),
                                         twips(480 + 720 * c, 360 + 360 * r, width, 270));
        QPalette cellPal = cell->palette();
        cellPal.setColor(QPalette::Base, c % 2 == 0 ? PaleGreen : PaleBlue);
        cell->setPalette(cellPal);
        m_cells.append(cell);
    }
    // Later cells stand above earlier ones, so the wide cell's right end lies under its
    // neighbour; its text keeps clear of that end and shows whole.
    m_cells.at(6)->setTextMargins(0, 0, platform::twipsToPixelsX(855 - 735), 0);

    Command1 = tools::makeButton(this, QStringLiteral("Command1"), QStringLiteral("枠のある表"),
                                 twips(840, 4680, 1335, 495), tools::Enter::PressesFocused);
    Command2 = tools::makeButton(this, QStringLiteral("Command2"), QStringLiteral("枠のない表"),
                                 twips(2400, 4680, 1335, 495), tools::Enter::PressesFocused);
    Command3 = tools::makeButton(this, QStringLiteral("Command3"), QStringLiteral("クリア"),
                                 twips(4320, 4680, 1455, 465), tools::Enter::PressesFocused);
    Command5 = tools::makeButton(this, QStringLiteral("Command5"), QStringLiteral("表ﾌｧｲﾙを開く"),
                                 twips(6120, 4680, 1455, 495), tools::Enter::PressesFocused);
    Command4 = tools::makeButton(this, QStringLiteral("Command4"), QStringLiteral("一時保存"),
                                 twips(7920, 4680, 1455, 495), tools::Enter::PressesFocused);

    QList<QWidget*> focusOrder(m_cells.begin(), m_cells.end());
    focusOrder << Command1 << Command2 << Command3 << Command4 << Command5;
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder.at(i - 1), focusOrder.at(i));

    connect(Command1, &QPushButton::clicked, this, &frmTable::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTable::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmTable::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmTable::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmTable::Command5_Click);
}

QStringList frmTable::cellTexts() const
{
    QStringList texts;
    texts.reserve(m_cells.size());
    for (const QLineEdit* cell : m_cells)
        texts.append(cell->text());
    return texts;
}

void frmTable::Form_Load(QMdiSubWindow* sub)
{
    // The outer size; a title bar taller than the design's never cuts off the buttons.
    QSize outer = platform::twipsToPixelsSize(10935, 5610);
    const QSize frame = sub->size() - size();
    const int needed = Command1->geometry().bottom() + 1 + frame.height();
    outer.setHeight(std::max(outer.height(), needed));
    sub->setFixedSize(outer);
}

void frmTable::MakeTable(int border)
{
    const QStringList cells = cellTexts();
    const tools::Extent extent = tools::GridExtent(cells);
    if (extent.rows == 0 && extent.columns == 0) {
        platform::MsgBox(m_main.dialogOwner(), tools::NoDataMessage);
        return;
    }
    markup::WriteTableMarkup(
        m_main, QString::number(border), extent.rows, extent.columns,
        [&cells](int r, int c) { return cells.at(r * tools::GridColumns + c); });
}

void frmTable::Clear()
{
    for (QLineEdit* cell : std::as_const(m_cells))
        cell->clear();
}

void frmTable::SaveGridCsv()
{
    CommonDialog.Flags = platform::CommonDialog::cdlOFNOverwritePrompt;
    CommonDialog.Filter = tools::GridFileFilter;
    if (!CommonDialog.ShowSave(m_main.dialogOwner()))
        return;
    const QString path = CommonDialog.FileName;
    // The documents' way to write: the old file stays as it was unless all is written.
    platform::SaveReport report;
    if (!platform::SaveFileBytes(path, platform::EncodeTableText(tools::GridFileText(cellTexts())),
                                 &report))
        platform::MsgBox(m_main.dialogOwner(), documents::SaveFailedMessage(path, report));
}

void frmTable::LoadGridCsv()
{
    CommonDialog.Filter = tools::GridFileFilter;
    if (!CommonDialog.ShowOpen(m_main.dialogOwner()) || CommonDialog.FileName.isEmpty())
        return;
    QFile file;
    if (!platform::OpenRegularFile(file, CommonDialog.FileName))
        return;
    const std::optional<QStringList> values = tools::ReadFileValues(
        file, [](tools::ValueReader& reader) { return tools::ReadGridValues(reader); });
    if (!values)
        return;
    // A short file fills the first cells and leaves the others as they were.
    for (qsizetype i = 0; i < values->size(); ++i)
        m_cells.at(i)->setText(values->at(i));
}

void frmTable::Command1_Click()
{
    MakeTable(1);
}

void frmTable::Command2_Click()
{
    MakeTable(0);
}

void frmTable::Command3_Click()
{
    Clear();
}

void frmTable::Command4_Click()
{
    SaveGridCsv();
}

void frmTable::Command5_Click()
{
    LoadGridCsv();
}

namespace tools
{

frmTable* OpenTableMaker(frame::MainFrame& main)
{
    return frame::FindToolWindow<frmTable>(main);
}

void TableMakerCommand(frame::MainFrame& main)
{
    // The text area remembered is then that of the child in front once the mixer is gone.
    CloseColorMixer(main);
    if (QWidget* text = documents::ActiveTextWidget(main.mdiArea()))
        main.module().TargetText = text;

    if (frmTable* open = OpenTableMaker(main)) {
        frame::RaiseToolWindow(main, open);
        return;
    }
    auto* table = new frmTable(main);
    QMdiSubWindow* sub = frame::AddToolWindow(main, table);
    // Placed before the focus goes in, so that an input method's box opens at the cell.
    table->Form_Load(sub);
    frame::KeepInArea(main, sub); // at its final size
    table->inText(0)->setFocus(Qt::OtherFocusReason);
}

} // namespace tools
