#pragma once

// What tolbek-draw asks of its records module, which it loads only when it needs Qt and the
// record store: a plain C interface, so that the draw itself starts without loading Qt.

#include <cstddef>
#include <cstdint>

extern "C" {

struct TolbekDrawnSample {
    int lotSize;
    int sampleCount;
    const std::int16_t* sample;
    std::size_t size;
    long long drawnAtSecondsSinceEpoch;
    int printed;  // 0 when the numbers could not be written to standard output
};

// Records a draw once it has been printed, or failed to be; returns the exit status and tells on
// standard error what went wrong, and where an unprinted draw can be found again.
using TolbekRecordDraw = int (*)(const TolbekDrawnSample* drawn);
// Everything else: listing, showing, exporting, verifying, planning, help and version.
using TolbekRecordsMain = int (*)(int argc, char* argv[]);

}  // extern "C"

inline constexpr const char* kTolbekRecordDraw = "tolbek_record_draw";
inline constexpr const char* kTolbekRecordsMain = "tolbek_records_main";
