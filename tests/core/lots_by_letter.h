#pragma once

// A lot size and inspection level whose code letter is each letter of Table I, A .. R.

#include <cstdint>
#include <map>
#include <utility>
#include <variant>

#include "core/sampling_plan.h"

namespace core {

inline std::map<char, std::pair<std::uint64_t, InspectionLevel>> LotsByLetter() {
    std::map<char, std::pair<std::uint64_t, InspectionLevel>> byLetter;
    for (const std::uint64_t lot : {2ull, 9ull, 16ull, 26ull, 51ull, 91ull, 151ull, 281ull, 501ull,
                                    1201ull, 3201ull, 10001ull, 35001ull, 150001ull, 500001ull}) {
        for (int level = 0; level < 7; ++level) {
            const auto plan = std::get<SamplingPlan>(
                PlanFor(lot, static_cast<InspectionLevel>(level), std::nullopt));
            byLetter.emplace(plan.codeLetter, std::pair{lot, static_cast<InspectionLevel>(level)});
        }
    }
    return byLetter;
}

}  // namespace core
