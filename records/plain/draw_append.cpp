#include "records/plain/draw_append.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "records/plain/append_entry.h"
#include "records/plain/columns.h"
#include "records/plain/connection.h"
#include "records/plain/files.h"
#include "records/plain/hashed_text.h"
#include "records/plain/store_guard.h"

namespace records::plain {

namespace {

using namespace columns;

// The draw's row, in the draws table's column order, its hash left NULL.
class DrawRow final {
public:
    DrawRow(std::int64_t number, const CommandLineDraw& draw, std::string_view previous)
        : moment_(LocalMomentText(draw.drawnAt)) {
        for (const std::int16_t item : draw.sample) {
            if (!sample_.empty()) sample_ += ' ';
            sample_ += std::to_string(item);
        }
        Integer(kNumber, number);
        Text(kDrawnAt, moment_);
        Integer(kLotSize, draw.lotSize);
        Integer(kSampleCount, draw.sampleCount);
        Text(kSample, sample_);
        Text(kOrigin, "command line");
        Text(kVersion, TOLBEK_VERSION);
        if (!account_.empty()) Text(kAccount, account_);
        if (draw.plan) {
            letter_ = draw.plan->letter;
            Text(kPlanLevel, draw.plan->level);
            if (!draw.plan->aql.empty()) Text(kPlanAql, draw.plan->aql);
            Text(kPlanLetter, std::string_view(&letter_, 1));
            if (draw.plan->acceptance) Integer(kPlanAc, *draw.plan->acceptance);
            if (draw.plan->rejection) Integer(kPlanRe, *draw.plan->rejection);
            if (draw.plan->severity != core::Severity::kNormal)
                Text(kPlanSeverity, core::SeverityName(draw.plan->severity));
        }
        Text(kPreviousHash, previous);
        for (const auto& [column, text] :
             {std::pair{kItem, draw.item}, {kLot, draw.lot}, {kInspector, draw.inspector}}) {
            if (!text.empty()) Text(column, text);
        }
        if (draw.resubmitted) Integer(kResubmitted, 1);
        hash_ = Sha256Hex(DrawText(cells_));
        Text(kHash, hash_);
    }
    std::span<const Cell> Cells() const { return cells_; }

private:
    void Integer(int column, std::int64_t value) {
        cells_[static_cast<std::size_t>(column)] = {Cell::Type::kInteger, value, {}};
    }
    void Text(int column, std::string_view text) {
        cells_[static_cast<std::size_t>(column)] = {Cell::Type::kText, 0, text};
    }

    std::string moment_;
    std::string account_ = files::Account();
    std::string sample_;
    std::string hash_;
    char letter_ = 'A';
    std::array<Cell, kDrawColumns> cells_{};
};

// The store as the record store leaves it: a database of the newest schema with a rollback
// journal that lives only for the commit, and no file beside it but its head.
bool IsOrdinaryStore(const std::string& path) {
    const auto found = files::Look(path);
    if (!found || found->kind != files::Kind::kFile || found->size == 0) return false;
    for (const char* beside : {"-journal", "-wal", "-shm"}) {
        const auto side = files::Look(path + beside);
        if (!side || side->kind != files::Kind::kNone) return false;
    }
    return SafeToUse(path, Use::kWrite).has_value();
}

}  // namespace

DrawAppended AppendCommandLineDraw(const std::string& path, const CommandLineDraw& draw) {
    DrawAppended appended;
    if (!IsOrdinaryStore(path)) return appended;
    const core::Expected<std::optional<Head>> head = HeadFile(path).Read();
    if (!head) return appended;
    core::Expected<Written, NotWritten> written = core::Unexpected{NotWritten{}};
    {
        const Connection store(path, SQLITE_OPEN_READWRITE);
        if (!store.IsOpen()) return appended;
        written = AppendEntry(
            store.get(), path, *head, AppendRules{false, {}, {}},
            [&draw](std::int64_t number, const std::string& previous, EntryInsert& insert) {
                const DrawRow row(number, draw, previous);
                return insert(Table::kDraws, row.Cells());
            });
    }
    // Whatever kept it from being written is the record store's to do, or to explain.
    if (!written) return appended;
    const Settled settled = Settle(path, *written);
    switch (settled.outcome) {
        case Settled::Outcome::kNotWritten:
            return appended;
        case Settled::Outcome::kNotConfirmed:
            appended.outcome = DrawAppended::Outcome::kNotConfirmed;
            break;
        case Settled::Outcome::kRecorded:
            appended.outcome = DrawAppended::Outcome::kRecorded;
            break;
    }
    appended.number = written->entry.number;
    appended.message = settled.message;
    return appended;
}

std::optional<std::string> CommandLineStorePath() {
    const std::optional<std::string> folder = files::DataFolder();
    if (!folder) return std::nullopt;
    return *folder + "/tolbek/records.sqlite3";
}

std::string LocalMomentText(std::int64_t secondsSinceEpoch) {
    long offset = 0;
    const std::tm local = files::LocalTime(static_cast<std::time_t>(secondsSinceEpoch), offset);
    const long magnitude = std::labs(offset);
    char text[40];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 3600,
                               magnitude / 60 % 60);
    if (magnitude % 60 != 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                ":%02ld", magnitude % 60);
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace records::plain
