#pragma once

// What tolbek-draw asks of its modules: the records module, which it loads only when it needs Qt
// and the record store, so that a draw itself starts without loading Qt, and the quick module,
// which records an ordinary draw without Qt. Program and module are built
// together, so the request goes across as it is.

#include <cstddef>
#include <cstdint>

#include "programs/tolbek-draw/request.h"

extern "C" {

struct TolbekDrawnSample {
    int lotSize;
    int sampleCount;
    const std::int16_t* sample;
    std::size_t size;
    long long drawnAtSecondsSinceEpoch;
    int printed;  // 0 when the numbers could not be written to standard output
    // The plan n came from: its level and AQL as the table writes them, or null without one.
    const char* planLevel;
    const char* planAql;
    char planLetter;
    int acceptance;
    int rejection;
    int severity;  // a core::Severity
};

// Carries out `request`, and returns its exit status. For a draw, `drawn` is the draw once it
// has been printed, or failed to be, and `request` holds its lot's texts already checked and
// trimmed: the module records it and tells on standard error what went
// wrong, and where an unprinted draw can be found again. Otherwise `drawn` is null.
using TolbekRecordsRun = int (*)(const tolbek_draw::Request* request,
                                 const TolbekDrawnSample* drawn);

// The severity (a core::Severity) the next lot of the series of `request`'s --item, --level and
// --aql is inspected under; kTolbekDiscontinued, or -1 when the store cannot be read, after
// saying so.
using TolbekSeriesSeverity = int (*)(const tolbek_draw::Request* request);

// The quick module's: records the draw as TolbekRecordsRun does, and returns its exit status, or
// kTolbekHandedOver, having written nothing, where the records module is to record it.
using TolbekQuickRecord = int (*)(const tolbek_draw::Request* request,
                                  const TolbekDrawnSample* drawn);

}  // extern "C"

inline constexpr const char* kTolbekRecordsRun = "tolbek_records_run";
inline constexpr const char* kTolbekSeriesSeverity = "tolbek_series_severity";
inline constexpr int kTolbekDiscontinued = 3;
inline constexpr const char* kTolbekQuickRecord = "tolbek_quick_record";
inline constexpr int kTolbekHandedOver = -1;
