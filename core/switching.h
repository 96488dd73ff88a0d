#pragma once

// The switching rules of the sampling standard (ISO 2859-1 clause 9, JIS Z 9015-1): which
// severity the next lot of a series is inspected under, worked out afresh from the series' whole
// history, so that a correction anywhere in it moves the state as it should.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/sampling_plan.h"
#include "core/verdict.h"

namespace core {

// なみ, きつい, ゆるい, or 検査停止 (inspection discontinued until a person resumes it).
enum class SchemeState { kNormal, kTightened, kReduced, kDiscontinued };

// One lot of the series, with its newest result.
struct SeriesLot {
    // Without a result yet it holds the series where it is; a resubmitted lot never counts.
    std::optional<Verdict> verdict;
    bool resubmitted = false;
    int nonconforming = 0;  // d
    int acceptance = 0;     // Ac of the plan the lot was inspected by
    // Ac of the normal plan one AQL step tighter at the same sample size, which the switching
    // score asks about when Ac is 2 or more.
    std::optional<int> tighterAcceptance;
    // A lot of a double plan scores on whether its first sample accepted it, whatever Ac is.
    bool doubleSampling = false;
    bool acceptedOnFirstSample = false;
};

// A switch only a person may make, with the responsible authority's agreement.
enum class Decision {
    kReduce,    // normal → reduced: score at least 30, production steady, authority agrees
    kToNormal,  // reduced → normal: production irregular or delayed, or other conditions
    kResume,    // discontinued → tightened: the supplier has improved, the authority agrees
    kTighten,   // normal or reduced → tightened, at any time: the authority designates it
};
inline constexpr Decision kDecisions[] = {Decision::kReduce, Decision::kToNormal, Decision::kResume,
                                          Decision::kTighten};
// As a decision is stored and typed: "reduce", "normal", "resume", "tighten".
std::string_view DecisionName(Decision decision);
std::optional<Decision> DecisionNamed(std::string_view name);

using SeriesEvent = std::variant<SeriesLot, Decision>;

struct SchemeStatus {
    SchemeState state = SchemeState::kNormal;
    int score = 0;  // 切替えスコア, kept on normal inspection only
    // Lots of the current period that counted, and of those the ones not accepted.
    int lotsCounted = 0;
    int rejectedCounted = 0;
    // Toward the next switch: rejected lots among the last five on normal; consecutive accepted
    // lots and lots not accepted on tightened.
    int rejectedInLastFive = 0;
    int acceptedInARow = 0;
    std::string reason;  // why the last switch happened, in Japanese; empty while none has
    // The events, by index, that decided the state: those behind the last switch and the lots
    // counted since.
    std::vector<std::size_t> decidedBy;
    // Decisions, by index, that the series as it now stands does not bear out where they fall (a
    // correction moved it under them): they stand in the record and change nothing.
    std::vector<std::size_t> setAside;
    bool ReducedAllowed() const { return state == SchemeState::kNormal && score >= 30; }
};

inline constexpr int kScoreForReduced = 30;

SchemeStatus SchemeOf(const std::vector<SeriesEvent>& events);

// The decision the rules leave to a person for a series in `status` now, if any: reduced
// inspection from a score of 30, back to normal from reduced, or resuming a discontinued series.
// Tightening, which the authority may designate at any time, is never one the rules open.
std::optional<Decision> OpenDecision(const SchemeStatus& status);

// Whether `decision` applies to a series in `status`; why not in Japanese, or nothing.
std::optional<std::string> DecisionRefusal(const SchemeStatus& status, Decision decision);

// The severity a lot is inspected under; nothing while inspection is discontinued.
std::optional<Severity> SeverityOf(SchemeState state);
std::string_view StateLabel(SchemeState state);  // なみ検査, きつい検査, ゆるい検査, 検査停止
std::string_view SeverityLabel(Severity severity);  // なみ検査, きつい検査, ゆるい検査
// What must happen before the next switch, in Japanese: "なみ検査に戻るまで、あと 3 ロット連続で
// 合格が必要".
std::string Outlook(const SchemeStatus& status);

}  // namespace core
