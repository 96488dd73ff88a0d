#pragma once

// A draw as a spreadsheet file, the way spreadsheets in Japan open it without asking: UTF-8 with
// a byte order mark, CRLF line ends, a header row, then one row per number, each carrying its
// record, so that rows of many draws can be pasted together and filtered.

#include <QByteArray>

#include "records/draw_record.h"

namespace records {

// A record numbered 0 stands for a draw that was not recorded: its number field stays empty.
QByteArray CsvOf(const Record& record);
// Lots, one row each: record, date and time, its offset from UTC, 品目, ロット番号, N, n, the
// plan, d, 判定 and 検査者. Dates are written as spreadsheets read date-times, "2026-12-20
// 13:57:57", the offset in a column of its own; texts are quoted, and one that a spreadsheet
// would take for a formula starts with an apostrophe.
QByteArray LotListCsv(const std::vector<InspectedDraw>& lots);

}  // namespace records
