#pragma once

// Draws as spreadsheet files, the way spreadsheets in Japan open them without asking: UTF-8 with
// a byte order mark, CRLF line ends, a header row. Dates are written as spreadsheets read
// date-times, "2026-12-20 13:57:57", the offset from UTC in a column of its own ("UTC+09:00");
// texts are quoted, and one a spreadsheet would take for a formula starts with an apostrophe.

#include <QByteArray>

#include "records/draw_record.h"

namespace records {

// One row per number, each carrying its record (its lot, plan and hash) and whether the newest
// result marked it nonconforming, so that rows of many draws can be pasted together and
// filtered. A record numbered 0 stands for a draw that was not recorded: its number stays empty.
QByteArray CsvOf(const InspectedDraw& lot);
// Lots, one row each: record, date and time, its offset from UTC, 品目, ロット番号, N, n, the
// plan, d, 判定 and 検査者.
QByteArray LotListCsv(const std::vector<InspectedDraw>& lots);

}  // namespace records
