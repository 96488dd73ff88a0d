#pragma once

// A draw as tolbek-draw makes it, from its command line to the store, and appended to the record
// store with SQLite alone, so that tolbek-draw records
// a draw without loading Qt, which alone takes longer than the rest of a recorded draw.
//
// Only the ordinary case: a store of the newest schema, as the record store (records/
// record_store.h) leaves every store, and a draw of no series, which need not be checked against
// its series. The transaction is the record store's own (append_entry.h). Anything else (no store
// yet, a store to upgrade, damaged, unsafe, in WAL mode, or with records missing from its end) is
// handed over before anything is written, and the record store then does what it always does:
// writes, moves aside, refuses or explains.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sampling_plan.h"

namespace records::plain {

struct CommandLineDraw {
    std::int64_t drawnAt = 0;  // seconds since the epoch
    int lotSize = 0;
    int sampleCount = 0;
    std::span<const std::int16_t> sample{};  // sorted
    struct Plan {
        std::string_view level;  // as the table writes them
        std::string_view aql;
        char letter = 'A';
        std::optional<int> acceptance;  // with an AQL only
        std::optional<int> rejection;
        core::Severity severity = core::Severity::kNormal;
        core::Measure measure = core::Measure::kNonconformingItems;
        std::optional<int> acceptance2 = {};  // of a double plan's second stage
        std::optional<int> rejection2 = {};
    };
    std::optional<Plan> plan{};
    std::string_view item{}, lot{}, inspector{};  // each empty, or as core::KeepText keeps it
    bool resubmitted = false;
    // A class of defect with its plan, and the drawn items it judges (all when empty).
    struct Class {
        std::string_view name;
        Plan plan;
        int sampleSize = 0;
        std::vector<std::int16_t> items{};
    };
    std::span<const Class> classes{};
};

struct DrawAppended {
    enum class Outcome { kRecorded, kHandedOver, kNotConfirmed };
    Outcome outcome = Outcome::kHandedOver;
    std::int64_t number = 0;  // of the record
    // Not confirmed: why the record cannot be found where it was written. Recorded: what else
    // the user must hear, or empty.
    std::string message;
};

// `draw` appended to the store at `path`, or handed over untouched.
DrawAppended AppendCommandLineDraw(const std::string& path, const CommandLineDraw& draw);

// The record store's own path for tolbek-draw (records.sqlite3 in the data folder of the
// application "tolbek"); nothing where the environment leaves any doubt which that is.
std::optional<std::string> CommandLineStorePath();

// "2026-12-20T09:32:02+09:00": local time with its offset, to the second, as the store writes
// every moment; an offset with seconds keeps them: "+09:18:59".
std::string LocalMomentText(std::int64_t secondsSinceEpoch);

}  // namespace records::plain
