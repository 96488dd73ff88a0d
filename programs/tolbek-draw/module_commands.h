#pragma once

// The commands of the records module, one file each.

#include "programs/tolbek-draw/records_module.h"
#include "records/record_store.h"

namespace tolbek_draw {

int RecordDraw(const Request& request, const TolbekDrawnSample& drawn);
int ListCommand(const Request& request, records::RecordStore& store);
int ShowCommand(const Request& request, records::RecordStore& store);
int VerifyCommand(records::RecordStore& store);
int BackupCommand(const Request& request, records::RecordStore& store);

// One record on a line: number, time, N, n and origin, tab-separated.
QString RecordLine(const records::Record& record);

}  // namespace tolbek_draw
