#include "core/switching.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// A series written one event a letter: A accepted, R rejected (Ac 1 plans), a resubmitted lot
// r, a lot without a result yet '.', and the decisions: Z reduce, N back to normal, S resume.
std::vector<SeriesEvent> Series(std::string_view letters) {
    std::vector<SeriesEvent> events;
    for (const char letter : letters) {
        SeriesLot lot{Verdict::kAccept, false, 0, 1, std::nullopt};
        switch (letter) {
            case 'R':
                lot.verdict = Verdict::kReject;
                lot.nonconforming = 2;
                break;
            case 'r':
                lot.verdict = Verdict::kReject;
                lot.resubmitted = true;
                break;
            case '.':
                lot.verdict.reset();
                break;
            case 'Z':
                events.emplace_back(Decision::kReduce);
                continue;
            case 'N':
                events.emplace_back(Decision::kToNormal);
                continue;
            case 'S':
                events.emplace_back(Decision::kResume);
                continue;
            case 'T':
                events.emplace_back(Decision::kTighten);
                continue;
        }
        events.emplace_back(lot);
    }
    return events;
}

TEST(Switching, FollowsTheStandardsRulesThroughEveryState) {
    struct Case {
        const char* series;
        SchemeState state;
        const char* reason;
    };
    for (const Case& c : {
             Case{"", SchemeState::kNormal, ""},
             Case{"RAAAR", SchemeState::kTightened, "直近 5 ロット中 2 ロットが不合格"},
             Case{"RR", SchemeState::kTightened, "直近 2 ロット中 2 ロットが不合格"},
             Case{"RAAAAR", SchemeState::kNormal, ""},  // the two are six lots apart
             Case{"RAAAAAR", SchemeState::kNormal, ""},
             Case{"RRAAAA", SchemeState::kTightened, ""},
             Case{"RRAAAAA", SchemeState::kNormal, "きつい検査で 5 ロット連続合格"},
             Case{"RRAAAARAAAAA", SchemeState::kNormal, ""},
             Case{"RRAAAARAAAA", SchemeState::kTightened, ""},
             // Five rejected on tightened, counted from its start, stop inspection, and
             // lots after that do not count.
             Case{"RRRARRAR", SchemeState::kTightened, ""},
             Case{"RRRARRARR", SchemeState::kDiscontinued, "きつい検査で 5 ロットが不合格"},
             Case{"RRRRRRRAAAAAA", SchemeState::kDiscontinued, ""},
             Case{"RRRRRRRS", SchemeState::kTightened, "検査停止の後、責任部門が再開に合意"},
             Case{"RRRRRRRSAAAAA", SchemeState::kNormal, ""},
             // Reduced only by a person's decision, and only from a score of 30.
             Case{"AAAAAAAAAAAAAAAZ", SchemeState::kReduced, "切替えスコア 30 で責任部門が合意"},
             Case{"AAAAAAAAAAAAAAZ", SchemeState::kNormal, ""},
             Case{"AAAAAAAAAAAAAAAZAAAR", SchemeState::kNormal, "ゆるい検査でロットが不合格"},
             Case{"AAAAAAAAAAAAAAAZAN", SchemeState::kNormal,
                  "責任部門がゆるい検査からなみ検査に戻した"},
             Case{"RRS", SchemeState::kTightened, ""},  // resumes only a stopped series
             // Resubmitted lots and lots awaiting a result do not count.
             Case{"RrAr", SchemeState::kNormal, ""},
             Case{"R.AAA.R", SchemeState::kTightened, ""},
             Case{"R..AAAA.R", SchemeState::kNormal, ""},
         }) {
        const SchemeStatus status = SchemeOf(Series(c.series));
        EXPECT_EQ(status.state, c.state) << c.series;
        if (*c.reason) {
            EXPECT_EQ(status.reason, c.reason) << c.series;
        }
    }
}

TEST(Switching, CountsTowardTheNextSwitch) {
    const SchemeStatus tightened = SchemeOf(Series("RAAARAAR"));
    EXPECT_EQ(tightened.state, SchemeState::kTightened);
    EXPECT_EQ(tightened.lotsCounted, 3);
    EXPECT_EQ(tightened.rejectedCounted, 1);
    EXPECT_EQ(tightened.acceptedInARow, 0);
    EXPECT_EQ(
        Outlook(tightened),
        "なみ検査に戻るまで、あと 5 ロット連続で合格が必要（不合格があと 4 ロットで検査停止）");
    // The lots behind the switch (from the first of the two rejections) and those since.
    EXPECT_EQ(tightened.decidedBy, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(SchemeOf(Series("AARRA")).decidedBy, (std::vector<std::size_t>{2, 3, 4}));

    const SchemeStatus normal = SchemeOf(Series("AAR.A"));
    EXPECT_EQ(normal.rejectedInLastFive, 1);
    EXPECT_EQ(normal.lotsCounted, 4);
    EXPECT_EQ(normal.score, 2);
}

// The switching score: +2 a lot accepted with Ac 0 or 1, +3 with Ac 2 or more when one AQL
// step tighter would still have accepted it, and 0 otherwise or on any lot not accepted.
TEST(Switching, KeepsTheSwitchingScore) {
    const auto lot = [](int d, int ac, std::optional<int> tighter) {
        return SeriesEvent(
            SeriesLot{d <= ac ? Verdict::kAccept : Verdict::kReject, false, d, ac, tighter});
    };
    struct Case {
        std::vector<SeriesEvent> series;
        int score;
    };
    for (const Case& c : {
             Case{{lot(0, 1, 0), lot(1, 1, 0)}, 4},
             Case{{lot(0, 0, std::nullopt), lot(0, 1, std::nullopt)}, 4},
             Case{{lot(0, 1, 0), lot(2, 1, 0), lot(0, 1, 0)}, 2},
             Case{{lot(1, 2, 1), lot(1, 2, 1)}, 6},
             Case{{lot(1, 2, 1), lot(2, 2, 1)}, 0},  // accepted, but not one step tighter
             Case{{lot(1, 2, 1), lot(2, 2, 1), lot(0, 3, 2)}, 3},
             Case{{lot(3, 5, 3), lot(6, 5, 3)}, 0},
         }) {
        EXPECT_EQ(SchemeOf(c.series).score, c.score);
    }
    // A double plan scores 3 for a lot its first sample accepts, whatever its Ac, and starts
    // again after one its second sample decided.
    const auto twice = [](Verdict verdict, bool onFirst) {
        SeriesLot lot{verdict, false, 0, 0, std::nullopt};
        lot.doubleSampling = true;
        lot.acceptedOnFirstSample = onFirst;
        return SeriesEvent(lot);
    };
    for (const Case& c : {
             Case{{twice(Verdict::kAccept, true), twice(Verdict::kAccept, true)}, 6},
             Case{{twice(Verdict::kAccept, true), twice(Verdict::kAccept, false)}, 0},
             Case{{twice(Verdict::kAccept, true), twice(Verdict::kReject, false)}, 0},
             Case{{twice(Verdict::kAccept, false), lot(0, 1, 0), twice(Verdict::kAccept, true)}, 5},
         }) {
        EXPECT_EQ(SchemeOf(c.series).score, c.score);
    }
    std::vector<SeriesEvent> toThirty(10, lot(0, 2, 1));
    EXPECT_TRUE(SchemeOf(toThirty).ReducedAllowed());
    EXPECT_EQ(Outlook(SchemeOf(toThirty)), "ゆるい検査に移行できます");
    toThirty.pop_back();
    EXPECT_FALSE(SchemeOf(toThirty).ReducedAllowed());
}

TEST(Switching, RefusesADecisionOutOfItsState) {
    EXPECT_TRUE(DecisionRefusal(SchemeOf(Series("AA")), Decision::kReduce));
    EXPECT_FALSE(DecisionRefusal(SchemeOf(Series("AAAAAAAAAAAAAAA")), Decision::kReduce));
    EXPECT_TRUE(DecisionRefusal(SchemeOf(Series("")), Decision::kToNormal));
    EXPECT_TRUE(DecisionRefusal(SchemeOf(Series("RR")), Decision::kResume));
    EXPECT_FALSE(DecisionRefusal(SchemeOf(Series("RRRRRRR")), Decision::kResume));
    EXPECT_EQ(SeverityOf(SchemeState::kDiscontinued), std::nullopt);
    EXPECT_EQ(OpenDecision(SchemeOf(Series("AA"))), std::nullopt);
    EXPECT_EQ(OpenDecision(SchemeOf(Series("RR"))), std::nullopt);
    EXPECT_EQ(OpenDecision(SchemeOf(Series("AAAAAAAAAAAAAAA"))), Decision::kReduce);
    EXPECT_EQ(OpenDecision(SchemeOf(Series("AAAAAAAAAAAAAAAZ"))), Decision::kToNormal);
    EXPECT_EQ(OpenDecision(SchemeOf(Series("RRRRRRR"))), Decision::kResume);
}

// A decision that a correction left without ground changes nothing, and is named as such.
TEST(Switching, SetsAsideADecisionALaterCorrectionTookTheGroundFrom) {
    EXPECT_TRUE(SchemeOf(Series("AAAAAAAAAAAAAAAZ")).setAside.empty());
    const SchemeStatus corrected = SchemeOf(Series("AAAAAAARAAAAAAAZA"));
    EXPECT_EQ(corrected.state, SchemeState::kNormal);
    EXPECT_EQ(corrected.setAside, std::vector<std::size_t>{15});
}

// The authority may designate tightened inspection from the start or at any time, from normal
// or reduced; never from tightened, and a stopped series resumes instead.
TEST(Switching, TightensByADecision) {
    for (const char* series : {"T", "AAT", "AAAAAAAAAAAAAAAZT"}) {
        const SchemeStatus status = SchemeOf(Series(series));
        EXPECT_EQ(status.state, SchemeState::kTightened) << series;
        EXPECT_EQ(status.reason, "責任部門がきつい検査を指定") << series;
    }
    EXPECT_EQ(SchemeOf(Series("TAAAAA")).state, SchemeState::kNormal);
    EXPECT_TRUE(DecisionRefusal(SchemeOf(Series("RR")), Decision::kTighten));
    EXPECT_TRUE(DecisionRefusal(SchemeOf(Series("RRRRRRR")), Decision::kTighten));
    EXPECT_EQ(OpenDecision(SchemeOf(Series("AA"))), std::nullopt);
}

}  // namespace
}  // namespace core
