#pragma once

// The commands of the records module, one file each.

#include "programs/tolbek-draw/records_module.h"
#include "records/record_store.h"

namespace tolbek_draw {

int RecordDraw(const records::plain::CommandLineDraw& drawn, bool printed);
int ListCommand(const Request& request, const records::RecordStore& store);
int ShowCommand(const Request& request, const records::RecordStore& store);
int VerifyCommand(const records::RecordStore& store);
int BackupCommand(const Request& request, const records::RecordStore& store);
int StationKeyCommand(const records::RecordStore& store);
int CheckpointCommand(const records::RecordStore& store);
int VerifyCheckpointCommand(const Request& request, const records::RecordStore& store);
int ProveCommand(const Request& request, const records::RecordStore& store);
int ProveConsistencyCommand(const Request& request, const records::RecordStore& store);
int SignCommand(const Request& request, const records::RecordStore& store);
int CheckProofCommand(const Request& request);
int ResultCommand(const Request& request, const records::RecordStore& store);
int SecondSampleCommand(const Request& request, const records::RecordStore& store);
int LedgerSchemaCommand();
int PushCommand(const records::RecordStore& store);
int LedgerStatusCommand(const records::RecordStore& store);
int VerifyLedgerCommand(const records::RecordStore& store);
int SchemeCommand(const Request& request, const records::RecordStore& store);
int DecideCommand(const Request& request, const records::RecordStore& store);
int DefineItemCommand(const Request& request, const records::RecordStore& store);
int ItemsCommand(const records::RecordStore& store);
void ShowItem(const records::ItemRecord& record);
// The level and classes of a draw of N alone from the item master, as TolbekItemPlan answers.
int ItemPlan(Request& request);
// The severity of the next lot of a draw's series, as TolbekSeriesSeverity answers.
int SeriesSeverity(const Request& request);

// A text as it is kept, or nothing after saying why it cannot be.
std::optional<QString> Kept(const char* field, const std::string& text);
// The series of ITEM, LEVEL and AQL as the table writes them, of a class where one is named;
// nothing after saying why not.
std::optional<records::SeriesKey> SeriesKeyOrSayWhyNot(const std::string& item,
                                                       const std::string& level,
                                                       const std::string& aql,
                                                       const std::string& className);
// The class --scheme and --decide name with --class, or none.
std::string ClassAsked(const Request& request);

// The draw of record `number`, or nothing after saying why there is none.
std::optional<records::DrawRecord> DrawOrSayWhyNot(const records::RecordStore& store,
                                                   long long number);
// The same with its newest result: the lot as it stands.
std::optional<records::InspectedDraw> LotOrSayWhyNot(const records::RecordStore& store,
                                                     long long number);

// One lot on a line: number, time, N, n, origin, item, lot and verdict, tab-separated.
QString LotLine(const records::InspectedDraw& lot);
// 合格, 不合格, or 未判定 for a lot without a result.
QString JudgedLabel(const std::optional<records::ResultRecord>& result);

}  // namespace tolbek_draw
