#include "core/entries.h"

#include <optional>

#include "core/whole_number.h"

namespace core {

RejectionBox BoxOf(Rejection rejection) {
    switch (rejection) {
        case Rejection::kNotNumeric:
            return {"不正な値を入力しました。すべての項目に数字（正の整数）を入力してください",
                    "エラー"};
        case Rejection::kNotPositive:
            return {"０以下の数字は入力できません", "エラー"};
        case Rejection::kSampleNotBelowLot:
            return {"検査数以上の抜き取り数を指定することは出来ません", "エラー"};
        case Rejection::kAboveLimits:
            return {"検査数は32737以上、抜き取り数は1001以上の数字は入力できません。",
                    "処理遅延対策"};
    }
    return {};
}

std::string Narrow(std::string_view text) {
    std::string narrowed;
    narrowed.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if (i + 2 < text.size()) {
            // U+FF01..U+FF5E are EF BC 81..EF BD 9E; U+3000 is E3 80 80.
            const bool fullWidth =
                byte(0) == 0xEF && ((byte(1) == 0xBC && byte(2) >= 0x81 && byte(2) <= 0xBF) ||
                                    (byte(1) == 0xBD && byte(2) >= 0x80 && byte(2) <= 0x9E));
            if (fullWidth) {
                const unsigned codePoint = 0xF000u | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
                narrowed += static_cast<char>(codePoint - 0xFEE0u);
                i += 2;
                continue;
            }
            if (byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {
                narrowed += ' ';
                i += 2;
                continue;
            }
        }
        narrowed += text[i];
    }
    return narrowed;
}

EntryCheck CheckEntries(std::string_view lotSizeText, std::string_view sampleCountText) {
    EntryCheck check{Narrow(lotSizeText), Narrow(sampleCountText), Rejection::kNotNumeric};
    const std::optional<WholeNumber> lot = WholeNumber::FromNumericText(check.narrowedLotSize);
    const std::optional<WholeNumber> sample =
        WholeNumber::FromNumericText(check.narrowedSampleCount);
    if (!lot || !sample) return check;

    const WholeNumber zero = WholeNumber::FromInt(0);
    if (*lot <= zero || *sample <= zero) {
        check.outcome = Rejection::kNotPositive;
    } else if (*lot <= *sample) {
        check.outcome = Rejection::kSampleNotBelowLot;
    } else if (*lot > WholeNumber::FromInt(kMaxLotSize) ||
               *sample > WholeNumber::FromInt(kMaxSampleCount)) {
        check.outcome = Rejection::kAboveLimits;
    } else {
        // Both lie within 1..32736 here, so both fit 16 bits.
        check.outcome = Entries{*lot->ToInt16(), *sample->ToInt16()};
    }
    return check;
}

}  // namespace core
