#pragma once

// What tolbek-draw asks of its modules: the records module, which it loads only when it needs Qt
// and the record store, so that a draw itself starts without loading Qt, and the quick module,
// which records an ordinary draw without Qt. The request goes across as it is, so each module
// says which build it is from (TOLBEK_MODULE_BUILD: the version and a hash of this header and the
// request's), and the program takes only a module of its own build.

#include <cstddef>
#include <cstdint>

#include "programs/tolbek-draw/request.h"
#include "records/plain/draw_append.h"

extern "C" {

// Carries out `request`, and returns its exit status. For a draw, `drawn` is the draw once it
// has been printed (`printed`), or failed to be, its lot's texts already checked and trimmed:
// the module records it and tells on standard error what went wrong, and where an unprinted
// draw can be found again. Otherwise `drawn` is null.
using TolbekRecordsRun = int (*)(const tolbek_draw::Request* request,
                                 const records::plain::CommandLineDraw* drawn, bool printed);

// The severity (a core::Severity) the next lot of the series of `request`'s --item, --level and
// --aql is inspected under; kTolbekDiscontinued, or -1 when the store cannot be read, after
// saying so.
using TolbekSeriesSeverity = int (*)(const tolbek_draw::Request* request);

// Fills a draw of N alone of `request`'s --item with the item master's level and classes;
// kRefused, after saying why, where the item is not defined or cannot be drawn so.
using TolbekItemPlan = int (*)(tolbek_draw::Request* request);

// The quick module's: records the draw as TolbekRecordsRun does, and returns its exit status, or
// kTolbekHandedOver, having written nothing, where the records module is to record it.
using TolbekQuickRecord = int (*)(const records::plain::CommandLineDraw* drawn, bool printed);

// What a module offers; each function is null where the module has none.
struct TolbekModuleTable {
    const char* build;
    TolbekRecordsRun run;
    TolbekSeriesSeverity seriesSeverity;
    TolbekQuickRecord quickRecord;
    TolbekItemPlan itemPlan;
};

// The one entry each module exports, by the name kTolbekModule.
using TolbekModuleEntry = const TolbekModuleTable* (*)();

}  // extern "C"

inline constexpr const char* kTolbekModule = "tolbek_module";
inline constexpr const char* kTolbekBuild = TOLBEK_MODULE_BUILD;

inline constexpr int kTolbekDiscontinued = 3;
inline constexpr int kTolbekHandedOver = -1;
