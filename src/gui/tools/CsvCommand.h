// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace frame
{
class MainFrame;
}

namespace tools
{

inline const QString CsvFileFilter = QStringLiteral("CSVﾌｧｲﾙ (.csv)|*.csv|すべてのﾌｧｲﾙ (*.*)|*.*");

// The CSV conversion: asks for a file through the main window's dialog, reads it into a table
// and writes the table's markup, with border 1, into a new document window. A file that is one
// value gets the no-data message; any other file that makes no table ends silently.
void ConvertCsvFile(frame::MainFrame& main);

} // namespace tools
