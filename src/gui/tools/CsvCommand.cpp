// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools/CsvCommand.h"

#include "core/platform/Files.h"
#include "core/tools/CsvTable.h"
#include "core/tools/FilePieces.h"
#include "core/tools/ValueReader.h"
#include "gui/frame/MainFrame.h"
#include "gui/markup/TableWriter.h"
#include "gui/platform/CommonDialog.h"
#include "gui/platform/Dialogs.h"
#include "gui/tools/frmTable.h"

#include <QFile>

namespace tools
{

namespace
{

// The file's table, or why there is none; nothing when the file cannot be read. The file is
// closed before this returns.
std::optional<std::variant<CsvTable, NoTable>> readCsvFile(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return std::nullopt;
    return ReadFileValues(file, [](ValueReader& reader) { return CsvToTable(reader); });
}

} // namespace

void ConvertCsvFile(frame::MainFrame& main)
{
    platform::CommonDialog& dialog = main.dlgCommonDialog();
    dialog.Filter = CsvFileFilter;
    if (!dialog.ShowOpen(main.dialogOwner()) || dialog.FileName.isEmpty())
        return;
    const auto result = readCsvFile(dialog.FileName);
    if (!result)
        return;
    if (const NoTable* none = std::get_if<NoTable>(&*result)) {
        if (*none == NoTable::SingleValue)
            platform::MsgBox(main.dialogOwner(), NoDataMessage);
        return;
    }
    const CsvTable& table = std::get<CsvTable>(*result);
    markup::WriteTableMarkup(main, QStringLiteral("1"), table.rows, table.columns,
                             [&table](int r, int c) { return table.cell(r, c); });
}

} // namespace tools
