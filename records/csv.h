#pragma once

// A draw as a spreadsheet file, the way spreadsheets in Japan open it without asking: UTF-8 with
// a byte order mark, CRLF line ends, a header row, then one row per number, each carrying its
// record, so that rows of many draws can be pasted together and filtered.

#include <QByteArray>

#include "records/draw_record.h"

namespace records {

// A record numbered 0 stands for a draw that was not recorded: its number field stays empty.
QByteArray CsvOf(const Record& record);

}  // namespace records
