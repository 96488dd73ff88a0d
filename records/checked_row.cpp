#include "records/checked_row.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "core/entries.h"
#include "core/sampling_plan.h"
#include "core/verdict.h"
#include "records/plain/columns.h"
#include "records/plain/hashed_text.h"
#include "records/stored_row.h"

namespace records {

namespace {

using namespace columns;
using plain::DrawText;
using plain::ResultText;
using Cells = std::span<const Cell>;

bool IsNull(const Cell& cell) {
    return cell.type == Cell::Type::kNull;
}

bool IsInteger(const Cell& cell) {
    return cell.type == Cell::Type::kInteger;
}

bool IsText(const Cell& cell) {
    return cell.type == Cell::Type::kText;
}

// A text of the program's own words (all ASCII), as OriginText and the others write them.
bool IsText(const Cell& cell, const QString& text) {
    // The bytes are read as Latin-1, so nothing needs decoding and a byte above 127 cannot match
    // an ASCII word.
    return IsText(cell) &&
           text == QLatin1StringView(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
}

bool IsInteger(const Cell& cell, qint64 least, qint64 most) {
    return IsInteger(cell) && cell.integer >= least && cell.integer <= most;
}

bool Digits(std::string_view text) {
    // Empty text is refused here because all_of would accept it; IsVersion and NumbersAt rely on
    // this to catch a separator with nothing beside it.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHash(const Cell& cell) {
    // The table is filled at compile time. It is indexed by unsigned char, since a plain char may
    // be negative, and capital A to F stay false, so a hash in capitals is not in form.
    static constexpr auto kHexDigits = [] {
        std::array<bool, 256> hex{};
        for (const char c : std::string_view("0123456789abcdef"))
            hex[static_cast<unsigned char>(c)] = true;
        return hex;
    }();
    return IsText(cell) && cell.text.size() == 64 &&
           std::all_of(cell.text.begin(), cell.text.end(),
                       [](char c) { return kHexDigits[static_cast<unsigned char>(c)]; });
}

// "1", "1.2", "1.12.3".
bool IsVersion(const Cell& cell) {
    if (!IsText(cell)) return false;
    for (std::string_view rest = cell.text;;) {
        const std::size_t dot = rest.find('.');
        // Without a dot, find gives npos and substr takes all that is left. "1." passes its first
        // part, then leaves an empty rest that Digits refuses.
        if (!Digits(rest.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        rest.remove_prefix(dot + 1);
    }
}

// NULL, or a text a person gave that the program keeps as it is.
bool TextAsWritten(const Cell& cell) {
    // An empty text is refused, so a value not given has one form only, NULL. Text with blanks
    // that TrimmedText would cut is refused too.
    return IsNull(cell) ||
           (IsText(cell) && !cell.text.empty() && core::TrimmedText(cell.text) == cell.text &&
            !core::TextRefusal({}, cell.text));
}

bool GivenText(const Cell& cell) {
    // For columns that must be filled in: what TextAsWritten accepts, without NULL.
    return !IsNull(cell) && TextAsWritten(cell);
}

// The moment of a MomentText, or nothing when the text is not exactly one.
std::optional<QDateTime> MomentAt(const Cell& cell) {
    if (!IsText(cell)) return std::nullopt;
    const QString text =
        QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
    const QDateTime moment = MomentOf(text);
    // Being readable as a moment is not enough: the text must come out the same when written
    // again, or two spellings of one moment would both pass.
    if (!moment.isValid() || MomentText(moment) != text) return std::nullopt;
    return moment;
}

// The numbers of a text exactly as SampleText writes them, ascending, each from 1 on; or nothing.
std::optional<std::vector<int>> NumbersAt(const Cell& cell) {
    if (!IsText(cell)) return std::nullopt;
    std::vector<int> numbers;
    // An empty text is an empty list, not a fault. A draw refuses it later through its sample
    // count of at least 1, while a result may have no marked items.
    if (cell.text.empty()) return numbers;
    for (std::string_view rest = cell.text;;) {
        const std::string_view word = rest.substr(0, rest.find(' '));
        int number = 0;
        // Refusing a leading zero also rules out 0 itself. from_chars reports a number too large
        // for int, and the strict rise refuses duplicates: "3 7 12" passes, while "3 07", "7 3"
        // and "3 7 7" do not.
        if (!Digits(word) || word.front() == '0' ||
            std::from_chars(word.data(), word.data() + word.size(), number).ec != std::errc() ||
            number > std::numeric_limits<std::int16_t>::max() ||
            (!numbers.empty() && number <= numbers.back())) {
            return std::nullopt;
        }
        numbers.push_back(number);
        // A word as long as the rest is the last one. After a trailing or doubled blank the next
        // word is empty, which Digits refuses.
        if (word.size() == rest.size()) return numbers;
        rest.remove_prefix(word.size() + 1);
    }
}

bool IsLevel(const Cell& cell) {
    if (!IsText(cell)) return false;
    // LevelOf may accept more spellings than LevelText writes, so only a text that survives the
    // round trip is in form; IsAql does the same for AQLs.
    const std::optional<core::InspectionLevel> level = core::LevelOf(cell.text);
    return level && core::LevelText(*level) == cell.text;
}

bool IsAql(const Cell& cell) {
    if (!IsText(cell)) return false;
    const std::optional<int> column = core::AqlColumnOf(cell.text);
    return column && core::AqlText(*column) == cell.text;
}

// A code letter of the tables, A .. S.
bool IsLetter(const Cell& cell) {
    return IsText(cell) && cell.text.size() == 1 &&
           core::kTableLetters.find(cell.text[0]) != std::string_view::npos;
}

// The plan's five columns, from `level` on, and its severity: all NULL, or a plan of a table,
// tightened or reduced only with an AQL.
bool PlanAsWritten(Cells row, int level, int severity) {
    // The five columns lie side by side from `level`: level, AQL, code letter, acceptance number,
    // rejection number. Severity has an index of its own.
    const Cell& aql = row[level + 1];
    const Cell& acceptance = row[level + 3];
    const Cell& rejection = row[level + 4];
    if (IsNull(row[level])) {
        // No level means no plan, so a value left in one of the other plan columns or in severity
        // is a fault.
        return std::all_of(&row[level], &row[level + 5], IsNull) && IsNull(row[severity]);
    }
    const bool severityAsWritten =
        IsNull(row[severity]) ||
        (!IsNull(aql) && (IsText(row[severity], SeverityText(core::Severity::kTightened)) ||
                          IsText(row[severity], SeverityText(core::Severity::kReduced))));
    // Acceptance is tested before its integer sets the lower limit for rejection. Rejection must
    // be larger but need not be the next number: with acceptance 2, both 3 and 5 pass. Without an
    // AQL there is nothing to judge by, so both must be NULL.
    return severityAsWritten && IsLevel(row[level]) && IsLetter(row[level + 2]) &&
           (IsNull(aql)
                ? IsNull(acceptance) && IsNull(rejection)
                : IsAql(aql) && IsInteger(acceptance, 0, core::kMaxSampleCount) &&
                      IsInteger(rejection, acceptance.integer + 1, core::kMaxSampleCount + 1));
}

QString Utf8(const Cell& cell) {
    return QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
}

// NULL for nonconforming items, or "nonconformities" for a plan of an AQL; and AQLs above 10
// count nothing else.
bool MeasureAsWritten(Cells row, int level, int measure) {
    const Cell& aql = row[level + 1];
    if (!IsNull(row[measure]) &&
        (IsNull(aql) || !IsText(row[measure], MeasureText(core::Measure::kNonconformities)))) {
        return false;
    }
    // Callers run PlanAsWritten first, so an AQL that gets past this line has already been found
    // in the table.
    if (IsNull(aql)) return true;
    const auto column = core::AqlColumnOf(aql.text);
    return column &&
           core::ColumnServes(*column, IsNull(row[measure]) ? core::Measure::kNonconformingItems
                                                            : core::Measure::kNonconformities);
}

// NULL, or the second stage of a double plan of an AQL: "Ac2 Re2", Ac2 past the first
// sample's Ac, Re2 = Ac2 + 1 and at least the first's Re.
bool DoubleAsWritten(Cells row, int level, int second) {
    const Cell& cell = row[second];
    if (IsNull(cell)) return true;
    if (!IsText(cell) || IsNull(row[level + 1])) return false;
    const QString text = Utf8(cell);
    Plan plan;
    if (!SetDoubleOf(text, plan) || DoubleText(plan) != text) return false;
    const qint64 acceptance = row[level + 3].integer;
    const qint64 rejection = row[level + 4].integer;
    return *plan.acceptance2 > acceptance && *plan.rejection2 == *plan.acceptance2 + 1 &&
           *plan.rejection2 >= rejection && rejection > acceptance + 1;
}

// A text a person gave for a field of a line (a class's name, an inspection item's): kept
// trimmed, with no character that would break the lines and fields it is kept in.
// `holds` of a text as a cell holds it.
bool TextHolds(bool (*holds)(const Cell&), const QString& text) {
    // The cell only views the bytes, so they are held in a local that outlives the call.
    const QByteArray bytes = text.toUtf8();
    return holds(Cell{Cell::Type::kText, 0, {bytes.constData(), std::size_t(bytes.size())}});
}

bool FieldText(const QString& name) {
    return TextHolds(GivenText, name);
}

// NULL, or the classes a draw of `sample` from its lot holds as ClassesText writes them: each
// plan of the table's form, the draw's sample the largest plan's (all of the lot at most), and
// a smaller plan's items a sorted part of the sample of its size.
bool ClassesAsWritten(Cells row, const std::vector<int>& sample) {
    const Cell& cell = row[kClasses];
    if (IsNull(cell)) return true;
    // A draw with classes keeps its level in the row but no AQL there, because each class brings
    // its own.
    if (!IsText(cell) || IsNull(row[kPlanLevel]) || !IsNull(row[kPlanLevel + 1])) return false;
    const QString text = Utf8(cell);
    const std::optional<std::vector<ClassPlan>> classes = ClassesOf(text, Utf8(row[kPlanLevel]));
    // Writing the classes again and comparing catches anything ClassesOf might overlook, such as
    // another spelling of a number.
    if (!classes || classes->empty() || ClassesText(*classes) != text) return false;
    // DrawNotAsWritten has already checked the lot size and the sample, so both can be used here
    // as they are.
    const qint64 lotSize = row[kLotSize].integer;
    qint64 largest = 0;
    QStringList names;
    for (const ClassPlan& each : *classes) {
        const Plan& plan = each.plan;
        // IsAql stands before the column is looked up, because AqlColumnOf gives nothing for an
        // unknown AQL and its answer is dereferenced at once.
        if (!FieldText(each.name) || names.contains(each.name) || !TextHolds(IsAql, plan.aql) ||
            !core::ColumnServes(*core::AqlColumnOf(plan.aql.toStdString()), plan.measure) ||
            !TextHolds(IsLetter, plan.letter) || each.sampleSize < 1 || *plan.acceptance < 0 ||
            *plan.rejection <= *plan.acceptance) {
            return false;
        }
        names << each.name;
        // A plan can ask for more than the lot holds: a sample size of 50 from a lot of 30 draws
        // 30.
        const qint64 drawn = std::min<qint64>(each.sampleSize, lotSize);
        largest = std::max(largest, drawn);
        // A class that uses the whole sample lists no items, so they are not kept twice. With 13
        // numbers drawn, a class of 13 must have an empty list, and a class of 5 must list five of
        // those 13 in ascending order.
        if (drawn == std::ssize(sample)
                ? !each.items.empty()
                : std::ssize(each.items) != drawn ||
                      !std::includes(sample.begin(), sample.end(), each.items.begin(),
                                     each.items.end()) ||
                      !std::is_sorted(each.items.begin(), each.items.end())) {
            return false;
        }
    }
    // The draw must be as large as its largest class needs and no larger: classes of 5 and 13 call
    // for exactly 13 numbers.
    return largest == std::ssize(sample);
}

// NULL, or a count for each class as CountsText writes them, their sum the result's count and
// the lot accepted when every class is, judged by no plan of the lot's own.
bool CountsAsWritten(Cells row, bool accepted) {
    const Cell& cell = row[kCounts];
    if (IsNull(cell)) return true;
    // The lot is judged either by one plan or class by class, so counts beside a plan of the
    // result's own are a fault.
    if (!IsText(cell) || !IsNull(row[kJudgedByLevel])) return false;
    const QString text = Utf8(cell);
    const std::optional<std::vector<ClassCount>> counts = CountsOf(text);
    if (!counts || counts->empty() || CountsText(*counts) != text) return false;
    qint64 sum = 0;
    bool all = true;
    for (const ClassCount& count : *counts) {
        if (!FieldText(count.name) || count.nonconforming < 0) return false;
        sum += count.nonconforming;
        all = all && count.accepted;
    }
    // Classes counting 1 and 2 need a total of 3 in the row, and one class not accepted means the
    // lot must not be either.
    return sum == row[kNonconforming].integer && all == accepted;
}

// The verdict a result's plan gives its count: of the first sample alone, or of both with the
// first's count, which only a double plan's second sample has, taken where the first was
// between Ac and Re; the lot's own verdict without a plan, never "second sample".
bool JudgedAsWritten(Cells row, Verdict verdict) {
    const Cell& first = row[kFirstCount];
    if (IsNull(row[kJudgedByLevel])) return IsNull(first) && verdict != Verdict::kSecondSample;
    const auto cell = [&row](int column) {
        return IsNull(row[column]) ? std::nullopt
                                   : std::optional<int>(static_cast<int>(row[column].integer));
    };
    Plan plan;
    plan.acceptance = cell(kJudgedByLevel + 3);
    plan.rejection = cell(kJudgedByLevel + 4);
    if (!plan.acceptance) return false;
    if (IsText(row[kResultDouble])) SetDoubleOf(Utf8(row[kResultDouble]), plan);
    if (!IsNull(first) &&
        (!plan.IsDouble() || !IsInteger(first, *plan.acceptance + 1, *plan.rejection - 1))) {
        return false;
    }
    return VerdictBy(plan, static_cast<int>(row[kNonconforming].integer), cell(kFirstCount)) ==
           verdict;
}

// A column's form, and its name for the user.
struct Form {
    // `holds` is a plain function pointer, so a check for one column is a line in a table; checks
    // that compare several columns are written out by their callers.
    int column;
    bool (*holds)(const Cell&);
    const char16_t* name;
};

// The name of the first column of `forms` not in its form; empty when all are.
QString FirstNotAsWritten(Cells row, std::initializer_list<Form> forms) {
    for (const Form& form : forms) {
        // The order of the forms decides which name the user sees when several columns are out of
        // form.
        if (!form.holds(row[form.column])) return QString::fromUtf16(form.name);
    }
    return {};
}

bool IsResubmission(const Cell& cell) {
    // A draw that is not a resubmission is kept as NULL; a 0 would be a second way to say so and
    // is refused.
    return IsNull(cell) || IsInteger(cell, 1, 1);
}

// Which column of a draw's row, past its number and moment, is not what the program writes.
QString DrawNotAsWritten(Cells row) {
    const Cell& lotSize = row[kLotSize];
    const Cell& sampleCount = row[kSampleCount];
    if (!IsInteger(lotSize, 2, core::kMaxLotSize)) return QStringLiteral("最大数");
    // A plan's sample may reach every item of the lot (100 % inspection), or pass the 1000 that
    // a person may type; a typed one stays within the input window's limits.
    const qint64 most = IsNull(row[kPlanLevel])
                            ? std::min<qint64>(core::kMaxSampleCount, lotSize.integer - 1)
                            : lotSize.integer;
    if (!IsInteger(sampleCount, 1, most)) return QStringLiteral("抜き取り数");
    const std::optional<std::vector<int>> sample = NumbersAt(row[kSample]);
    if (!sample || std::ssize(*sample) != sampleCount.integer || sample->back() > lotSize.integer)
        return QStringLiteral("抽出番号");
    if (!IsText(row[kOrigin], OriginText(Origin::kInputWindow)) &&
        !IsText(row[kOrigin], OriginText(Origin::kCommandLine))) {
        return QStringLiteral("抽出元");
    }
    if (!IsVersion(row[kVersion])) return QStringLiteral("版");
    if (!PlanAsWritten(row, kPlanLevel, kPlanSeverity) ||
        !MeasureAsWritten(row, kPlanLevel, kPlanMeasure)) {
        return QStringLiteral("抜取方式");
    }
    if (!DoubleAsWritten(row, kPlanLevel, kPlanDouble) ||
        (!IsNull(row[kPlanDouble]) && !IsNull(row[kClasses]))) {
        return QStringLiteral("抜取方式");
    }
    if (!ClassesAsWritten(row, *sample)) return QStringLiteral("欠点の区分");
    // A second sample is of a draw before it, under a double plan.
    if (!IsNull(row[kSecondOf]) &&
        (!IsInteger(row[kSecondOf], 1, row[kNumber].integer - 1) || IsNull(row[kPlanDouble]))) {
        return QStringLiteral("第 1 サンプルの記録番号");
    }
    return FirstNotAsWritten(row, {{kPreviousHash, IsHash, u"前の記録のハッシュ"},
                                   {kHash, IsHash, u"ハッシュ"},
                                   {kItem, TextAsWritten, u"品目"},
                                   {kLot, TextAsWritten, u"ロット番号"},
                                   {kInspector, TextAsWritten, u"検査者"},
                                   {kResubmitted, IsResubmission, u"再提出"},
                                   {kAccount, TextAsWritten, u"アカウント"}});
}

QString ResultNotAsWritten(Cells row) {
    const Cell& nonconforming = row[kNonconforming];
    if (!IsInteger(row[kDrawNumber], 1, row[kResultNumber].integer - 1))
        return QStringLiteral("検査した抽出の記録番号");
    if (!IsInteger(nonconforming, 0, core::kMaxLotSize)) return QStringLiteral("不適合品数");
    // Each marked item is one nonconforming item; an item may carry several nonconformities, or
    // defects of several classes.
    const bool itemsCounted = IsNull(row[kResultMeasure]) && IsNull(row[kCounts]);
    const std::optional<std::vector<int>> marked = NumbersAt(row[kMarked]);
    if (!marked ||
        (!marked->empty() && (itemsCounted ? std::ssize(*marked) != nonconforming.integer
                                           : std::ssize(*marked) > nonconforming.integer)))
        return QStringLiteral("不適合品の番号");
    const std::optional<Verdict> verdict =
        IsText(row[kVerdict]) ? VerdictNamed(Utf8(row[kVerdict])) : std::optional<Verdict>();
    if (!verdict) return QStringLiteral("判定");
    const bool accepted = *verdict == Verdict::kAccept;
    if (!PlanAsWritten(row, kJudgedByLevel, kResultSeverity) ||
        !MeasureAsWritten(row, kJudgedByLevel, kResultMeasure) ||
        !DoubleAsWritten(row, kJudgedByLevel, kResultDouble) || !JudgedAsWritten(row, *verdict)) {
        return QStringLiteral("判定の抜取方式");
    }
    if (!CountsAsWritten(row, accepted)) return QStringLiteral("欠点の区分ごとの数");
    return FirstNotAsWritten(row, {{kResultItem, TextAsWritten, u"品目"},
                                   {kResultLot, TextAsWritten, u"ロット番号"},
                                   {kResultInspector, TextAsWritten, u"検査者"},
                                   {kReason, TextAsWritten, u"訂正理由"},
                                   {kRemark, TextAsWritten, u"備考"},
                                   {kResultVersion, IsVersion, u"版"},
                                   {kResultPreviousHash, IsHash, u"前の記録のハッシュ"},
                                   {kResultHash, IsHash, u"ハッシュ"},
                                   {kResultAccount, TextAsWritten, u"アカウント"}});
}

bool IsDecision(const Cell& cell) {
    // Compares with the words of kDecisions, so a decision added there is accepted here without a
    // change.
    return std::any_of(
        std::begin(core::kDecisions), std::end(core::kDecisions),
        [&cell](core::Decision decision) { return IsText(cell, DecisionText(decision)); });
}

QString DecisionNotAsWritten(Cells row) {
    return FirstNotAsWritten(row, {{kDecisionItem, GivenText, u"品目"},
                                   {kDecisionLevel, IsLevel, u"検査水準"},
                                   {kDecisionAql, IsAql, u"AQL"},
                                   {kDecisionClass, TextAsWritten, u"欠点の区分"},
                                   {kDecision, IsDecision, u"判断"},
                                   {kDecisionInspector, GivenText, u"検査者"},
                                   {kDecisionReason, GivenText, u"理由"},
                                   {kDecisionVersion, IsVersion, u"版"},
                                   {kDecisionPreviousHash, IsHash, u"前の記録のハッシュ"},
                                   {kDecisionHash, IsHash, u"ハッシュ"},
                                   {kDecisionAccount, TextAsWritten, u"アカウント"}});
}

// An item's classes: at least one, each named once, each AQL as the table writes it; or the
// lot's one AQL, as a lone class without a name, which alone may be inspected by a double plan.
bool ItemClassesAsWritten(Cells row) {
    const Cell& cell = row[kItemClasses];
    if (!IsText(cell)) return false;
    const QString text = Utf8(cell);
    const std::optional<std::vector<ItemClass>> classes = ItemClassesOf(text);
    if (!classes || classes->empty() || ItemClassesText(*classes) != text) return false;
    const bool oneAql = classes->size() == 1 && classes->front().name.isEmpty();
    if (IsText(row[kSampling], SamplingText(true)) && !oneAql) return false;
    QStringList names;
    for (const ItemClass& each : *classes) {
        if ((!oneAql && !FieldText(each.name)) || names.contains(each.name) ||
            !TextHolds(IsAql, each.aql)) {
            return false;
        }
        names << each.name;
    }
    return true;
}

// NULL, or inspection items each with a name, their tolerance and instrument each empty or
// a kept text.
bool InspectionsAsWritten(const Cell& cell) {
    if (IsNull(cell)) return true;
    if (!IsText(cell)) return false;
    const QString text = Utf8(cell);
    const std::optional<std::vector<InspectionItem>> inspections = InspectionsOf(text);
    if (!inspections || inspections->empty() || InspectionsText(*inspections) != text) return false;
    // Unlike a cell, a field inside the text has no NULL, so an empty one stands for a value not
    // given.
    const auto kept = [](const QString& field) { return field.isEmpty() || FieldText(field); };
    return std::all_of(inspections->begin(), inspections->end(), [&](const InspectionItem& each) {
        return FieldText(each.name) && kept(each.tolerance) && kept(each.instrument);
    });
}

bool IsSampling(const Cell& cell) {
    // The column holds one of the two words SamplingText writes; NULL is refused.
    return IsText(cell, SamplingText(false)) || IsText(cell, SamplingText(true));
}

QString ItemNotAsWritten(Cells row) {
    if (!ItemClassesAsWritten(row)) return QStringLiteral("欠点の区分");
    return FirstNotAsWritten(row, {{kItemCode, GivenText, u"品目"},
                                   {kItemName, TextAsWritten, u"品名"},
                                   {kDrawing, TextAsWritten, u"図面番号"},
                                   {kRevision, TextAsWritten, u"改訂"},
                                   {kItemLevel, IsLevel, u"検査水準"},
                                   {kSampling, IsSampling, u"抜取方式"},
                                   {kInspections, InspectionsAsWritten, u"検査項目"},
                                   {kItemInspector, GivenText, u"検査者"},
                                   {kItemReason, GivenText, u"理由"},
                                   {kItemVersion, IsVersion, u"版"},
                                   {kItemPreviousHash, IsHash, u"前の記録のハッシュ"},
                                   {kItemHash, IsHash, u"ハッシュ"},
                                   {kItemAccount, TextAsWritten, u"アカウント"}});
}

bool IsMeaning(const Cell& cell) {
    return std::any_of(std::begin(kMeanings), std::end(kMeanings),
                       [&cell](Meaning meaning) { return IsText(cell, MeaningText(meaning)); });
}

QString SignatureNotAsWritten(Cells row) {
    if (!IsInteger(row[kSignedEntry], 1, row[kSignatureNumber].integer - 1))
        return QStringLiteral("署名した記録");
    return FirstNotAsWritten(row, {{kSignedHash, IsHash, u"署名した記録のハッシュ"},
                                   {kMeaning, IsMeaning, u"署名の意味"},
                                   {kSigner, GivenText, u"署名者のアカウント"},
                                   {kSignerName, GivenText, u"署名者"},
                                   {kSignatureVersion, IsVersion, u"版"},
                                   {kSignaturePreviousHash, IsHash, u"前の記録のハッシュ"},
                                   {kSignatureHash, IsHash, u"ハッシュ"},
                                   {kSignatureAccount, TextAsWritten, u"アカウント"}});
}

QString Sha256(const QByteArray& text) {
    return QString::fromStdString(
        plain::Sha256Hex(std::string_view(text.constData(), text.size())));
}

// What tells the three kinds of entry apart in a row of EntriesQuery.
struct Kind {
    std::string_view name;
    // Column indexes within the row after its first kEntryColumns cells.
    int number, moment, previousHash, hash;
    const char16_t* momentName;
    // Builds the text that is hashed, from the cells as they stand.
    std::string (*text)(Cells);
    // Relies on the number and the moment having been checked already, so CheckedRow calls it
    // last.
    QString (*notAsWritten)(Cells);
};

constexpr Kind kKinds[] = {
    {"draw", kNumber, kDrawnAt, kPreviousHash, kHash, u"抽出日時", DrawText, DrawNotAsWritten},
    {"result", kResultNumber, kJudgedAt, kResultPreviousHash, kResultHash, u"判定日時", ResultText,
     ResultNotAsWritten},
    {"decision", kDecisionNumber, kDecidedAt, kDecisionPreviousHash, kDecisionHash, u"判断日時",
     plain::DecisionText, DecisionNotAsWritten},
    {"item", kItemNumber, kDefinedAt, kItemPreviousHash, kItemHash, u"定義日時", plain::ItemText,
     ItemNotAsWritten},
    {"signature", kSignatureNumber, kSignedAt, kSignaturePreviousHash, kSignatureHash, u"署名日時",
     plain::SignatureText, SignatureNotAsWritten},
};

QString Latin1(const Cell& cell) {
    // Turns each byte into one character and cannot fail, which suits hashes: one with other bytes
    // is kept as it is and refused by IsHash.
    return QString::fromLatin1(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
}

}  // namespace

QByteArray CanonicalText(qint64 number, const Draw& draw, const QString& previousHash) {
    // The record's own hash is left empty, since HashOf has yet to make it from this very text.
    // The previous hash goes in, and that is what ties each record to the one before.
    return EntryText(DrawRecord{number, draw, previousHash, {}});
}

QString HashOf(qint64 number, const Draw& draw, const QString& previousHash) {
    return Sha256(CanonicalText(number, draw, previousHash));
}

QByteArray CanonicalText(qint64 number, const Result& result, const QString& previousHash) {
    return EntryText(ResultRecord{number, result, previousHash, {}});
}

QString HashOf(qint64 number, const Result& result, const QString& previousHash) {
    return Sha256(CanonicalText(number, result, previousHash));
}

QByteArray CanonicalText(qint64 number, const SchemeDecision& decision,
                         const QString& previousHash) {
    return EntryText(DecisionRecord{number, decision, previousHash, {}});
}

QString HashOf(qint64 number, const SchemeDecision& decision, const QString& previousHash) {
    return Sha256(CanonicalText(number, decision, previousHash));
}

QByteArray EntryText(const DrawRecord& record) {
    // The temporary WrittenRow owns the bytes its cells view and lives to the end of this
    // expression, long enough for DrawText to build its string.
    return QByteArray::fromStdString(DrawText(WrittenRow(ValuesOf(record)).Row()));
}

QByteArray EntryText(const ResultRecord& record) {
    return QByteArray::fromStdString(ResultText(WrittenRow(ValuesOf(record)).Row()));
}

QByteArray EntryText(const DecisionRecord& record) {
    return QByteArray::fromStdString(plain::DecisionText(WrittenRow(ValuesOf(record)).Row()));
}

QByteArray CanonicalText(qint64 number, const ItemDefinition& item, const QString& previousHash) {
    return EntryText(ItemRecord{number, item, previousHash, {}});
}

QString HashOf(qint64 number, const ItemDefinition& item, const QString& previousHash) {
    return Sha256(CanonicalText(number, item, previousHash));
}

QByteArray EntryText(const ItemRecord& record) {
    return QByteArray::fromStdString(plain::ItemText(WrittenRow(ValuesOf(record)).Row()));
}

QByteArray CanonicalText(qint64 number, const Signature& signature, const QString& previousHash) {
    return EntryText(SignatureRecord{number, signature, previousHash, {}});
}

QString HashOf(qint64 number, const Signature& signature, const QString& previousHash) {
    return Sha256(CanonicalText(number, signature, previousHash));
}

QByteArray EntryText(const SignatureRecord& record) {
    return QByteArray::fromStdString(plain::SignatureText(WrittenRow(ValuesOf(record)).Row()));
}

WrittenRow::WrittenRow(const QVariantList& values) {
    // A value adds one text at most, so texts_ never grows past this reserve while cells hold
    // views into its elements.
    texts_.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) {
        Cell& cell = cells_.emplace_back();
        if (value.typeId() == QMetaType::QString) {
            // A null string leaves its cell as it was made, like an invalid value. An empty string
            // that is not null becomes an empty text, which TextAsWritten refuses.
            if (value.toString().isNull()) continue;
            const QByteArray& text = texts_.emplace_back(value.toString().toUtf8());
            cell = {
                Cell::Type::kText, 0, {text.constData(), static_cast<std::size_t>(text.size())}};
        } else if (value.isValid() && !value.isNull()) {
            // Whatever is not a string is kept as a 64-bit integer.
            cell = {Cell::Type::kInteger, value.toLongLong(), {}};
        }
    }
}

QString StoredRow::HashOfContent() const {
    // The text was built from the cells as read, so a change to a hashed column gives another hash
    // than the one stored.
    return Sha256(text);
}

StoredRow CheckedRow(Cells row) {
    const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&row](const Kind& each) { return row[0].text == each.name; });
    // A word that names no kind is handled as a draw, so a StoredRow comes out in every case.
    if (kind == std::end(kKinds)) kind = &kKinds[0];
    const Cells cells = row.subspan(kEntryColumns);
    StoredRow checked;
    checked.kind =
        QString::fromLatin1(kind->name.data(), static_cast<qsizetype>(kind->name.size()));
    // Number, hashes and text are filled in whatever the checks below find, because
    // ChainCheck::Add looks at the number before it looks at notAsWritten.
    checked.number = cells[kind->number].integer;
    checked.previousHash = Latin1(cells[kind->previousHash]);
    checked.hash = Latin1(cells[kind->hash]);
    checked.text = QByteArray::fromStdString(kind->text(cells));
    checked.momentName = QString::fromUtf16(kind->momentName);
    const std::optional<QDateTime> moment = MomentAt(cells[kind->moment]);
    // The number comes first because ResultNotAsWritten counts down from it. If the number or the
    // moment is out of form, `moment` stays invalid and the other columns are not looked at.
    if (!IsInteger(cells[kind->number])) {
        checked.notAsWritten = QStringLiteral("記録番号");
    } else if (!moment) {
        checked.notAsWritten = checked.momentName;
    } else {
        checked.moment = *moment;
        checked.notAsWritten = kind->notAsWritten(cells);
    }
    return checked;
}

}  // namespace records

namespace records {

namespace {

QString NotAsWritten(const char* kind, qint64 number, const QVariantList& values) {
    // Puts kind and number in front, where CheckedRow looks for the kind and then skips
    // kEntryColumns cells, so a record in memory is laid out like a row that was read.
    const WrittenRow row(QVariantList{QString::fromLatin1(kind), number} + values);
    return CheckedRow(row.Row()).notAsWritten;
}

}  // namespace

// Empty when each column is in form, otherwise the user's name for the first that is not.
QString NotAsWritten(const DrawRecord& record) {
    return NotAsWritten("draw", record.number, ValuesOf(record));
}

QString NotAsWritten(const ResultRecord& record) {
    return NotAsWritten("result", record.number, ValuesOf(record));
}

QString NotAsWritten(const ItemRecord& record) {
    return NotAsWritten("item", record.number, ValuesOf(record));
}

QString NotAsWritten(const SignatureRecord& record) {
    return NotAsWritten("signature", record.number, ValuesOf(record));
}

}  // namespace records
