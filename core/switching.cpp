#include "core/switching.h"

#include <algorithm>
#include <utility>

namespace core {

namespace {

constexpr int kWindow = 5;  // lots on normal inspection, for the switch to tightened
constexpr int kRejectedToTighten = 2;
constexpr int kAcceptedToRelax = 5;  // consecutive, on tightened, for the switch to normal
constexpr int kRejectedToStop = 5;   // on tightened, counted from the start of that period

// Walks the series once, switching as the standard's rules say.
class Walk {
public:
    void Take(std::size_t index, const SeriesEvent& event) {
        if (const auto* decision = std::get_if<Decision>(&event)) {
            // A decision that does not apply where it falls (a correction moved the series
            // under it) changes nothing, and is said to.
            if (DecisionRefusal(status_, *decision)) {
                setAside_.push_back(index);
                return;
            }
            switch (*decision) {
                case Decision::kReduce:
                    Enter(SchemeState::kReduced,
                          "切替えスコア " + std::to_string(status_.score) + " で責任部門が合意",
                          {index});
                    break;
                case Decision::kToNormal:
                    Enter(SchemeState::kNormal, "責任部門がゆるい検査からなみ検査に戻した",
                          {index});
                    break;
                case Decision::kResume:
                    Enter(SchemeState::kTightened, "検査停止の後、責任部門が再開に合意", {index});
                    break;
                case Decision::kTighten:
                    Enter(SchemeState::kTightened, "責任部門がきつい検査を指定", {index});
                    break;
            }
            return;
        }
        const SeriesLot& lot = std::get<SeriesLot>(event);
        if (!lot.verdict || lot.resubmitted || status_.state == SchemeState::kDiscontinued) return;
        const bool rejected = *lot.verdict == Verdict::kReject;
        counted_.push_back(index);
        ++status_.lotsCounted;
        if (rejected) ++status_.rejectedCounted;
        switch (status_.state) {
            case SchemeState::kNormal:
                OnNormal(index, lot, rejected);
                break;
            case SchemeState::kTightened:
                status_.acceptedInARow = rejected ? 0 : status_.acceptedInARow + 1;
                if (status_.rejectedCounted >= kRejectedToStop) {
                    Enter(SchemeState::kDiscontinued,
                          "きつい検査で " + std::to_string(kRejectedToStop) + " ロットが不合格",
                          counted_);
                } else if (status_.acceptedInARow >= kAcceptedToRelax) {
                    Enter(SchemeState::kNormal,
                          "きつい検査で " + std::to_string(kAcceptedToRelax) + " ロット連続合格",
                          std::vector<std::size_t>(counted_.end() - kAcceptedToRelax,
                                                   counted_.end()));
                }
                break;
            case SchemeState::kReduced:
                if (rejected) Enter(SchemeState::kNormal, "ゆるい検査でロットが不合格", {index});
                break;
            case SchemeState::kDiscontinued:
                break;
        }
    }

    SchemeStatus Finish() {
        status_.decidedBy = trigger_;
        status_.decidedBy.insert(status_.decidedBy.end(), counted_.begin(), counted_.end());
        std::sort(status_.decidedBy.begin(), status_.decidedBy.end());
        status_.decidedBy.erase(std::unique(status_.decidedBy.begin(), status_.decidedBy.end()),
                                status_.decidedBy.end());
        status_.setAside = setAside_;
        return status_;
    }

private:
    void OnNormal(std::size_t index, const SeriesLot& lot, bool rejected) {
        window_.emplace_back(index, rejected);
        if (window_.size() > static_cast<std::size_t>(kWindow)) window_.erase(window_.begin());
        status_.rejectedInLastFive = static_cast<int>(std::count_if(
            window_.begin(), window_.end(), [](const auto& entry) { return entry.second; }));
        if (rejected) {
            status_.score = 0;
        } else if (lot.doubleSampling) {
            status_.score = lot.acceptedOnFirstSample ? status_.score + 3 : 0;
        } else if (lot.acceptance >= 2) {
            const bool tighterAccepts =
                lot.tighterAcceptance && lot.nonconforming <= *lot.tighterAcceptance;
            status_.score = tighterAccepts ? status_.score + 3 : 0;
        } else {
            status_.score += 2;
        }
        if (status_.rejectedInLastFive >= kRejectedToTighten) {
            // From the earlier of the two rejections on: the lots that made the switch.
            const auto first = std::find_if(window_.begin(), window_.end(),
                                            [](const auto& entry) { return entry.second; });
            std::vector<std::size_t> why;
            for (auto entry = first; entry != window_.end(); ++entry) why.push_back(entry->first);
            Enter(SchemeState::kTightened,
                  "直近 " + std::to_string(why.size()) + " ロット中 " +
                      std::to_string(kRejectedToTighten) + " ロットが不合格",
                  why);
        }
    }

    void Enter(SchemeState state, std::string reason, std::vector<std::size_t> why) {
        status_ = SchemeStatus{};
        status_.state = state;
        status_.reason = std::move(reason);
        trigger_ = std::move(why);
        counted_.clear();
        window_.clear();
    }

    SchemeStatus status_;
    std::vector<std::size_t> trigger_;
    std::vector<std::size_t> setAside_;
    std::vector<std::size_t> counted_;                  // in the current period
    std::vector<std::pair<std::size_t, bool>> window_;  // the last lots on normal, rejected or not
};

}  // namespace

SchemeStatus SchemeOf(const std::vector<SeriesEvent>& events) {
    Walk walk;
    for (std::size_t i = 0; i < events.size(); ++i) walk.Take(i, events[i]);
    return walk.Finish();
}

std::optional<std::string> DecisionRefusal(const SchemeStatus& status, Decision decision) {
    switch (decision) {
        case Decision::kReduce:
            if (status.state != SchemeState::kNormal)
                return "ゆるい検査へはなみ検査からだけ移行できます（いまは" +
                       std::string(StateLabel(status.state)) + "）";
            if (status.score < kScoreForReduced)
                return "切替えスコアが " + std::to_string(status.score) + " で、" +
                       std::to_string(kScoreForReduced) + " に達していません";
            return std::nullopt;
        case Decision::kToNormal:
            if (status.state != SchemeState::kReduced)
                return "なみ検査へ戻す判断はゆるい検査のときだけです（いまは" +
                       std::string(StateLabel(status.state)) + "）";
            return std::nullopt;
        case Decision::kResume:
            if (status.state != SchemeState::kDiscontinued)
                return "再開は検査停止のときだけです（いまは" +
                       std::string(StateLabel(status.state)) + "）";
            return std::nullopt;
        case Decision::kTighten:
            if (status.state == SchemeState::kTightened) return "すでにきつい検査です";
            if (status.state == SchemeState::kDiscontinued)
                return "検査停止の系列は再開の判断できつい検査に戻ります";
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Decision> OpenDecision(const SchemeStatus& status) {
    for (const Decision decision : {Decision::kReduce, Decision::kToNormal, Decision::kResume}) {
        if (!DecisionRefusal(status, decision)) return decision;
    }
    return std::nullopt;
}

std::optional<Severity> SeverityOf(SchemeState state) {
    switch (state) {
        case SchemeState::kNormal:
            return Severity::kNormal;
        case SchemeState::kTightened:
            return Severity::kTightened;
        case SchemeState::kReduced:
            return Severity::kReduced;
        case SchemeState::kDiscontinued:
            break;
    }
    return std::nullopt;
}

std::string_view DecisionName(Decision decision) {
    switch (decision) {
        case Decision::kToNormal:
            return "normal";
        case Decision::kResume:
            return "resume";
        case Decision::kTighten:
            return "tighten";
        case Decision::kReduce:
            break;
    }
    return "reduce";
}

std::optional<Decision> DecisionNamed(std::string_view name) {
    for (const Decision decision : kDecisions) {
        if (DecisionName(decision) == name) return decision;
    }
    return std::nullopt;
}

std::string_view SeverityLabel(Severity severity) {
    switch (severity) {
        case Severity::kTightened:
            return StateLabel(SchemeState::kTightened);
        case Severity::kReduced:
            return StateLabel(SchemeState::kReduced);
        case Severity::kNormal:
            break;
    }
    return StateLabel(SchemeState::kNormal);
}

std::string_view StateLabel(SchemeState state) {
    switch (state) {
        case SchemeState::kNormal:
            return "なみ検査";
        case SchemeState::kTightened:
            return "きつい検査";
        case SchemeState::kReduced:
            return "ゆるい検査";
        case SchemeState::kDiscontinued:
            break;
    }
    return "検査停止";
}

std::string Outlook(const SchemeStatus& status) {
    switch (status.state) {
        case SchemeState::kNormal: {
            if (status.ReducedAllowed()) return "ゆるい検査に移行できます";
            std::string text = "切替えスコア " + std::to_string(status.score);
            if (status.rejectedInLastFive > 0)
                text += "。直近のロットにもう 1 ロット不合格が出ると、きつい検査に切り替わります";
            return text;
        }
        case SchemeState::kTightened:
            return "なみ検査に戻るまで、あと " +
                   std::to_string(kAcceptedToRelax - status.acceptedInARow) +
                   " ロット連続で合格が必要（不合格があと " +
                   std::to_string(kRejectedToStop - status.rejectedCounted) + " ロットで検査停止）";
        case SchemeState::kReduced:
            return "不合格のロットが出ると、なみ検査に戻ります";
        case SchemeState::kDiscontinued:
            break;
    }
    return "品質が改善され、責任部門が再開に合意したことを記録すると、きつい検査で再開します";
}

}  // namespace core
