#pragma once

// The modules that carry tolbek-draw's commands needing more than the core, loaded only when one
// is asked for.

#include "programs/tolbek-draw/records_module.h"

namespace tolbek_draw {

enum class Module { kRecords, kPdf, kQuick };

// The module's entry, or nothing after saying why it cannot be loaded.
TolbekRecordsRun RecordsEntry(Module module);
TolbekSeriesSeverity SeriesSeverityEntry();
TolbekQuickRecord QuickRecordEntry();
TolbekItemPlan ItemPlanEntry();

}  // namespace tolbek_draw
