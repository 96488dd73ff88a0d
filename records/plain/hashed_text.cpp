#include "records/plain/hashed_text.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "records/plain/columns.h"

namespace records::plain {

namespace {

using namespace columns;
using Cells = std::span<const Cell>;

bool IsNull(const Cell& cell) {
    return cell.type == Cell::Type::kNull;
}

class TextLines {
public:
    explicit TextLines(std::string_view kind) {
        text_.reserve(512);
        text_.append(kind).append(1, '\n');
    }
    TextLines& Line(std::string_view key, const Cell& cell) {
        Key(key);
        Value(cell);
        text_.append(1, '\n');
        return *this;
    }
    // "II 1.0 H 1 2", then the severity when it is not normal; empty without a plan.
    TextLines& Plan(Cells row, int level, int severity) {
        Key("plan");
        if (!IsNull(row[level])) {
            for (int column = level; column < level + 5; ++column) {
                if (column > level) text_.append(1, ' ');
                if (IsNull(row[column])) {
                    text_.append(1, '-');
                } else {
                    Value(row[column]);
                }
            }
            // Normal plans read as they did before there were others, so their hashes hold.
            if (!IsNull(row[severity])) {
                text_.append(1, ' ');
                Value(row[severity]);
            }
        }
        text_.append(1, '\n');
        return *this;
    }
    TextLines& Lot(Cells row, int item) {
        return Line("item", row[item]).Line("lot", row[item + 1]).Line("inspector", row[item + 2]);
    }
    // A line when the cell holds something; entries without it read as they did before.
    TextLines& Given(std::string_view key, const Cell& cell) {
        return IsNull(cell) ? *this : Line(key, cell);
    }
    // "key.1=", "key.2=", ... a line of the cell's text each: a lot's classes and their counts.
    TextLines& Numbered(std::string_view key, const Cell& cell) {
        if (IsNull(cell)) return *this;
        std::string_view rest = cell.text;
        for (int number = 1;; ++number) {
            const std::size_t end = rest.find('\n');
            text_.append(key).append(1, '.').append(std::to_string(number)).append(1, '=');
            text_.append(rest.substr(0, end)).append(1, '\n');
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        return *this;
    }
    TextLines& Raw(std::string_view line) {
        text_.append(line);
        return *this;
    }
    std::string Done() { return std::move(text_); }

private:
    void Key(std::string_view key) { text_.append(key).append(1, '='); }
    void Value(const Cell& cell) {
        if (cell.type == Cell::Type::kText) {
            text_.append(cell.text);
        } else if (cell.type == Cell::Type::kInteger) {
            char digits[24];
            const char* end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
            text_.append(digits, static_cast<std::size_t>(end - digits));
        }
    }

    std::string text_;
};

}  // namespace

std::string DrawText(Cells row) {
    TextLines text("tolbek record");
    text.Line("number", row[kNumber])
        .Line("drawn_at", row[kDrawnAt])
        .Line("lot_size", row[kLotSize])
        .Line("sample_count", row[kSampleCount])
        .Line("sample", row[kSample])
        .Line("origin", row[kOrigin])
        .Line("version", row[kVersion])
        .Plan(row, kPlanLevel, kPlanSeverity)
        .Given("measure", row[kPlanMeasure])
        .Given("double", row[kPlanDouble])
        .Numbered("class", row[kClasses])
        .Given("second_of", row[kSecondOf]);
    // A draw without a lot reads as draws did before lots were kept, so their hashes hold.
    if (!std::all_of(&row[kItem], &row[kItem + 3], IsNull)) text.Lot(row, kItem);
    if (!IsNull(row[kResubmitted])) text.Raw("resubmitted=yes\n");
    return text.Given("account", row[kAccount]).Line("previous", row[kPreviousHash]).Done();
}

std::string ResultText(Cells row) {
    return TextLines("tolbek result")
        .Line("number", row[kResultNumber])
        .Line("draw", row[kDrawNumber])
        .Line("judged_at", row[kJudgedAt])
        .Line("nonconforming", row[kNonconforming])
        .Line("marked", row[kMarked])
        .Line("verdict", row[kVerdict])
        .Plan(row, kJudgedByLevel, kResultSeverity)
        .Given("measure", row[kResultMeasure])
        .Given("double", row[kResultDouble])
        .Given("first_count", row[kFirstCount])
        .Numbered("count", row[kCounts])
        .Lot(row, kResultItem)
        .Line("reason", row[kReason])
        .Line("remark", row[kRemark])
        .Line("version", row[kResultVersion])
        .Given("account", row[kResultAccount])
        .Line("previous", row[kResultPreviousHash])
        .Done();
}

std::string DecisionText(Cells row) {
    return TextLines("tolbek decision")
        .Line("number", row[kDecisionNumber])
        .Line("decided_at", row[kDecidedAt])
        .Line("item", row[kDecisionItem])
        .Line("level", row[kDecisionLevel])
        .Line("aql", row[kDecisionAql])
        .Given("class", row[kDecisionClass])
        .Line("decision", row[kDecision])
        .Line("inspector", row[kDecisionInspector])
        .Line("reason", row[kDecisionReason])
        .Line("version", row[kDecisionVersion])
        .Given("account", row[kDecisionAccount])
        .Line("previous", row[kDecisionPreviousHash])
        .Done();
}

std::string ItemText(Cells row) {
    return TextLines("tolbek item")
        .Line("number", row[kItemNumber])
        .Line("defined_at", row[kDefinedAt])
        .Line("item", row[kItemCode])
        .Line("name", row[kItemName])
        .Line("drawing", row[kDrawing])
        .Line("revision", row[kRevision])
        .Line("level", row[kItemLevel])
        .Numbered("class", row[kItemClasses])
        .Line("sampling", row[kSampling])
        .Numbered("inspection", row[kInspections])
        .Line("inspector", row[kItemInspector])
        .Line("reason", row[kItemReason])
        .Line("version", row[kItemVersion])
        .Given("account", row[kItemAccount])
        .Line("previous", row[kItemPreviousHash])
        .Done();
}

std::string SignatureText(Cells row) {
    return TextLines("tolbek signature")
        .Line("number", row[kSignatureNumber])
        .Line("signed_at", row[kSignedAt])
        .Line("entry", row[kSignedEntry])
        .Line("entry_hash", row[kSignedHash])
        .Line("meaning", row[kMeaning])
        .Line("signer", row[kSigner])
        .Line("name", row[kSignerName])
        .Line("version", row[kSignatureVersion])
        .Given("account", row[kSignatureAccount])
        .Line("previous", row[kSignaturePreviousHash])
        .Done();
}

std::string Sha256Hex(std::string_view text) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(2 * sizeof digest, '0');
    for (std::size_t i = 0; i < sizeof digest; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace records::plain
