// The generated tables against their source, cell by cell, and the plans they give against the
// source's arrows followed here by hand.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>
#include <string>

#include "core/sampling_plan.h"
#include "tests/core/lots_by_letter.h"

namespace core {
namespace {

// Uses EXPECT because a function returning a value cannot use ASSERT. If the file does not open,
// the failure is recorded and parsing no bytes gives an empty object, which the tests then fail
// on. SAMPLING_TABLES_JSON has to be a string literal, as QStringLiteral accepts nothing else.
QJsonObject Source() {
    QFile file(QStringLiteral(SAMPLING_TABLES_JSON));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << SAMPLING_TABLES_JSON;
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Parsed on first use and kept for the rest of the run. The const reference matters: operator[] on
// a const QJsonObject yields an undefined value for a missing key and inserts nothing.
const QJsonObject& Tables() {
    static const QJsonObject tables = Source();
    return tables;
}

constexpr Severity kSingleSeverities[] = {Severity::kNormal, Severity::kTightened,
                                          Severity::kReduced};
// There is no double table for reduced inspection: CellOf gives nothing for it and DoublePlanFor
// refuses.
constexpr Severity kDoubleSeverities[] = {Severity::kNormal, Severity::kTightened};

QString Kind(bool doubleSampling) {
    return doubleSampling ? QStringLiteral("double") : QStringLiteral("single");
}

// The source's cell, "-" where its table has no such row.
QString SourceCell(bool doubleSampling, Severity severity, char letter, int column) {
    // The path is kind, severity, letter, AQL. A missing key at any step stays undefined through
    // the remaining lookups, so a row the table lacks ends as "-".
    const QJsonValue cell =
        Tables()[Kind(doubleSampling)][QLatin1String(SeverityName(severity))]
                [QString(QChar::fromLatin1(letter))][QLatin1String(AqlText(column))];
    return cell.isString() ? cell.toString() : QStringLiteral("-");
}

// Same path as SourceCell, under "status". A missing entry reads as "no plan", which StatusOf
// turns into 'B', the code for a blank.
QString SourceStatus(bool doubleSampling, Severity severity, char letter, int column) {
    const QJsonValue status =
        Tables()["status"][Kind(doubleSampling)][QLatin1String(SeverityName(severity))]
                [QString(QChar::fromLatin1(letter))][QLatin1String(AqlText(column))];
    return status.isString() ? status.toString() : QStringLiteral("no plan");
}

// A generated cell written as the source writes it.
QString Written(const TableCell& cell, bool doubleSampling) {
    // kind holds a letter for a cell without numbers: D and U are arrows, S refers to the single
    // plan, B is blank. Any other value means a plan, and its numbers are written out below.
    switch (cell.kind) {
        case 'D':
            return QStringLiteral("↓");
        case 'U':
            return QStringLiteral("↑");
        case 'S':
            return QStringLiteral("*");
        case 'B':
            return QStringLiteral("-");
        default:
            break;
    }
    // Normal double H at 1.0 becomes "0/2;1/2"; a single cell stops after the first pair.
    QString text = QStringLiteral("%1/%2").arg(cell.acceptance1).arg(cell.rejection1);
    if (doubleSampling) text += QStringLiteral(";%1/%2").arg(cell.acceptance2).arg(cell.rejection2);
    return text;
}

// Reduces the source's wording to the code a generated cell carries. The first two match by
// prefix, so more words may follow; the third must match in full. Anything else, an unknown
// wording included, becomes 'Q', at which Reached gives up, so a new status leads to an expected
// refusal rather than to a plan.
char StatusOf(const QString& status) {
    if (status.startsWith(QLatin1String("verified"))) return 'V';
    if (status.startsWith(QLatin1String("no plan"))) return 'B';
    if (status == QLatin1String("uncertain (one source)")) return 'O';
    return 'Q';
}

TEST(Tables, HoldTheAqlColumnsOfTheSource) {
    const QJsonArray columns = Tables()["meta"]["aql_columns"].toArray();
    ASSERT_EQ(columns.size(), kAqlColumns);
    for (int column = 0; column < kAqlColumns; ++column) {
        EXPECT_EQ(QLatin1String(AqlText(column)), columns[column].toString());
        EXPECT_EQ(AqlColumnOf(AqlText(column)), column);
        // Up to 10 the columns serve both measures, above it nonconformities alone.
        EXPECT_EQ(ColumnServes(column, Measure::kNonconformingItems),
                  columns[column].toString().toDouble() <= 10);
        EXPECT_TRUE(ColumnServes(column, Measure::kNonconformities));
    }
}

TEST(Tables, EveryCellAndStatusIsTheSources) {
    int cells = 0;
    for (const bool doubleSampling : {false, true}) {
        // Runs over reduced for double sampling too, to show that CellOf returns nothing there
        // instead of another table's cell.
        for (const Severity severity : kSingleSeverities) {
            for (const char letter : kTableLetters) {
                for (int column = 0; column < kAqlColumns; ++column) {
                    const std::optional<TableCell> cell =
                        CellOf(doubleSampling, severity, letter, column);
                    if (doubleSampling && severity == Severity::kReduced) {
                        EXPECT_FALSE(cell);
                        continue;
                    }
                    ASSERT_TRUE(cell);
                    const auto where = Kind(doubleSampling).toStdString() + " " +
                                       std::string(SeverityName(severity)) + " " + letter + " " +
                                       std::string(AqlText(column));
                    EXPECT_EQ(Written(*cell, doubleSampling),
                              SourceCell(doubleSampling, severity, letter, column))
                        << where;
                    EXPECT_EQ(cell->status,
                              StatusOf(SourceStatus(doubleSampling, severity, letter, column)))
                        << where;
                    ++cells;
                }
            }
        }
    }
    // Five tables, three single and two double, with 17 rows: the sixteen code letters and S. The
    // count fails if kTableLetters lost a row, which the loops alone would not notice.
    EXPECT_EQ(cells, 5 * 17 * kAqlColumns);
    EXPECT_FALSE(CellOf(false, Severity::kNormal, 'I', 0));
}

TEST(Tables, EverySampleSizeIsTheSources) {
    for (const Severity severity : kSingleSeverities) {
        const QJsonObject single =
            Tables()["single_sample_size"][QLatin1String(SeverityName(severity))].toObject();
        const QJsonValue doubles =
            Tables()["double_sample_size"][QLatin1String(SeverityName(severity))];
        for (const char letter : kTableLetters) {
            const QString key(QChar::fromLatin1(letter));
            // A size absent from the source reads as 0, so SampleSizeOf has to give 0 for a letter
            // its table lacks.
            EXPECT_EQ(SampleSizeOf(false, severity, letter), single[key].toInt(0))
                << SeverityName(severity) << " " << letter;
            const QJsonValue size = doubles[key];
            EXPECT_EQ(SampleSizeOf(true, severity, letter), size["first"].toInt(0))
                << SeverityName(severity) << " " << letter;
            if (size.isObject()) {
                // Both samples of a double plan are the same size, which is why one sampleSize is
                // enough for a DoublePlan.
                EXPECT_EQ(size["second"].toInt(), size["first"].toInt());
            }
        }
    }
}

// The source's arrows followed from `letter`: the letter of the plan (or "*") reached, or
// nothing where they leave the table, reach a blank or pass a cell the copies disagree on.
std::optional<char> Reached(bool doubleSampling, Severity severity, char letter, int column) {
    // An unknown letter makes find return npos, which is past the end, so the loop is skipped and
    // the result is empty. Tightened H at 1.0 shows a walk: H holds a down arrow, row moves to J,
    // J holds 1/2, and 'J' is returned.
    auto row = kTableLetters.find(letter);
    while (row < kTableLetters.size()) {
        const char here = kTableLetters[row];
        const QString cell = SourceCell(doubleSampling, severity, here, column);
        // Checked before the cell is acted on, so an unsure arrow is not followed either, even
        // when it is met halfway.
        if (StatusOf(SourceStatus(doubleSampling, severity, here, column)) == 'Q') break;
        if (cell == QLatin1String("-")) break;
        if (cell == QStringLiteral("↓")) {
            ++row;
        } else if (cell == QStringLiteral("↑")) {
            // row is unsigned, so going up from 0 would wrap round. Going down off the last row
            // ends the loop by its condition.
            if (row == 0) break;
            --row;
        } else {
            return here;
        }
    }
    return std::nullopt;
}

TEST(Tables, EveryPlanFollowsTheSourcesArrowsAndRefusesWhatIsUnsure) {
    const auto byLetter = LotsByLetter();
    ASSERT_EQ(byLetter.size(), 16u);
    int refused = 0;
    // lot is a pair of lot size and inspection level that leads to this letter, so each row is
    // entered through PlanFor's normal arguments.
    for (const auto& [letter, lot] : byLetter) {
        for (int column = 0; column < kAqlColumns; ++column) {
            for (const Severity severity : kSingleSeverities) {
                const auto answer = PlanFor(lot.first, lot.second, column, severity);
                const std::optional<char> reached = Reached(false, severity, letter, column);
                const auto where = std::string(1, letter) + " " + std::string(AqlText(column)) +
                                   " " + std::string(SeverityName(severity));
                // Compares in both directions: a plan where the walk finds none fails as well as a
                // refusal where it finds one. It is an ASSERT because the std::get calls below
                // depend on it.
                ASSERT_EQ(std::holds_alternative<SamplingPlan>(answer), reached.has_value())
                    << where;
                if (!reached) {
                    ++refused;
                    EXPECT_FALSE(std::get<NoPlan>(answer).reason.empty());
                    continue;
                }
                const auto& plan = std::get<SamplingPlan>(answer);
                EXPECT_EQ(plan.codeLetter, letter) << where;
                EXPECT_EQ(plan.letterUsed, *reached) << where;
                EXPECT_EQ(plan.sampleSize, SampleSizeOf(false, severity, *reached)) << where;
                EXPECT_EQ(QStringLiteral("%1/%2").arg(*plan.acceptance).arg(*plan.rejection),
                          SourceCell(false, severity, *reached, column))
                    << where;
            }
        }
    }
    // No arrow of the single tables leaves them: only reduced inspection's 26 unsure cells refuse.
    EXPECT_EQ(refused, 26);
}

TEST(Tables, EveryDoublePlanFollowsTheSourcesArrows) {
    const auto byLetter = LotsByLetter();
    int oneCopy = 0;
    for (const auto& [letter, lot] : byLetter) {
        for (int column = 0; column < kAqlColumns; ++column) {
            EXPECT_TRUE(std::holds_alternative<NoPlan>(
                DoublePlanFor(lot.first, lot.second, column, Severity::kReduced)));
            for (const Severity severity : kDoubleSeverities) {
                // Three outcomes are possible: NoPlan, a SamplingPlan where the walk ends at "*",
                // and a DoublePlan where it ends at numbers.
                const auto answer = DoublePlanFor(lot.first, lot.second, column, severity);
                const std::optional<char> reached = Reached(true, severity, letter, column);
                const auto where = std::string(1, letter) + " " + std::string(AqlText(column)) +
                                   " " + std::string(SeverityName(severity));
                if (!reached) {
                    EXPECT_TRUE(std::holds_alternative<NoPlan>(answer)) << where;
                    continue;
                }
                const QString cell = SourceCell(true, severity, *reached, column);
                if (cell == QLatin1String("*")) {
                    // The single plan of the same cell, exactly as single sampling gives it.
                    const auto single = PlanFor(lot.first, lot.second, column, severity);
                    ASSERT_TRUE(std::holds_alternative<SamplingPlan>(answer)) << where;
                    EXPECT_EQ(std::get<SamplingPlan>(answer).acceptance,
                              std::get<SamplingPlan>(single).acceptance)
                        << where;
                    // The table has no double plan for letter A, nor for a single plan of Ac 0.
                    EXPECT_TRUE(*reached == 'A' || std::get<SamplingPlan>(single).acceptance == 0)
                        << where;
                    continue;
                }
                ASSERT_TRUE(std::holds_alternative<DoublePlan>(answer)) << where;
                const auto& plan = std::get<DoublePlan>(answer);
                EXPECT_EQ(plan.letterUsed, *reached) << where;
                EXPECT_EQ(plan.sampleSize, SampleSizeOf(true, severity, *reached)) << where;
                EXPECT_EQ(QStringLiteral("%1/%2;%3/%4")
                              .arg(plan.acceptance1)
                              .arg(plan.rejection1)
                              .arg(plan.acceptance2)
                              .arg(plan.rejection2),
                          cell)
                    << where;
                // singleSource must be set exactly for plans whose cell rests on one source; the
                // cell reached decides, not the arrows passed on the way.
                const bool single =
                    SourceStatus(true, severity, *reached, column) == "uncertain (one source)";
                EXPECT_EQ(plan.singleSource, single) << where;
                oneCopy += single;
            }
        }
    }
    // Shows that the flag was expected at least once; otherwise the comparison above could pass
    // with it never set.
    EXPECT_GT(oneCopy, 0);
}

TEST(Tables, DoublePlansOfWellKnownCells) {
    // Normal H at 1.0: single 1/2 at 50, double 32 + 32, 0/2 then 1/2.
    auto answer = DoublePlanFor(500, InspectionLevel::kII, *AqlColumnOf("1.0"), Severity::kNormal);
    ASSERT_TRUE(std::holds_alternative<DoublePlan>(answer));
    auto plan = std::get<DoublePlan>(answer);
    EXPECT_EQ(plan.letterUsed, 'H');
    EXPECT_EQ(plan.sampleSize, 32);
    // One item found in the first sample is above 0 and below 2, so it decides nothing and calls
    // for the second sample. The second pair is 1/2, without a gap, so a decision is certain
    // there.
    EXPECT_EQ(plan.acceptance1, 0);
    EXPECT_EQ(plan.rejection1, 2);
    EXPECT_EQ(plan.acceptance2, 1);
    EXPECT_EQ(plan.rejection2, 2);
    EXPECT_FALSE(plan.singleSource);
    // Tightened K at 10: 80 + 80, 9/14 then 23/24, confirmed by a second copy.
    answer = DoublePlanFor(2000, InspectionLevel::kII, *AqlColumnOf("10"), Severity::kTightened);
    plan = std::get<DoublePlan>(answer);
    EXPECT_EQ(plan.sampleSize, 80);
    EXPECT_EQ(plan.acceptance1, 9);
    EXPECT_EQ(plan.rejection2, 24);
    EXPECT_FALSE(plan.singleSource);
    // Tightened Q at 0.025 reaches row S: 2000 + 2000.
    answer =
        DoublePlanFor(500001, InspectionLevel::kII, *AqlColumnOf("0.025"), Severity::kTightened);
    // Lot 500001 at level II has code letter Q; no lot band gives S, so only an arrow leads to it.
    EXPECT_EQ(std::get<DoublePlan>(answer).letterUsed, 'S');
    EXPECT_EQ(std::get<DoublePlan>(answer).sampleSize, 2000);
    // A lot smaller than both samples is inspected whole.
    answer = DoublePlanFor(4, InspectionLevel::kIII, *AqlColumnOf("15"), Severity::kNormal);
    // Two samples of 2 make 4, the whole lot.
    EXPECT_EQ(std::get<DoublePlan>(answer).sampleSize, 2);
    EXPECT_TRUE(std::get<DoublePlan>(answer).fullInspection);
    // Tightened A at 10: the editions differ there.
    EXPECT_TRUE(std::holds_alternative<NoPlan>(
        DoublePlanFor(5, InspectionLevel::kII, *AqlColumnOf("10"), Severity::kTightened)));
}

}  // namespace
}  // namespace core
