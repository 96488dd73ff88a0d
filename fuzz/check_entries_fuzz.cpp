// Any pair of texts must end in a pair within the limits or in one of the four rejections with
// its exact message and title. The input is split at its first NUL into the two texts.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "core/entries.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsKnownBox(const core::RejectionBox& box) {
    using core::Rejection;
    for (const Rejection r : {Rejection::kNotNumeric, Rejection::kNotPositive,
                              Rejection::kSampleNotBelowLot, Rejection::kAboveLimits}) {
        const core::RejectionBox known = core::BoxOf(r);
        if (box.message == known.message && box.title == known.title && !known.message.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view lotSize = input.substr(0, split);
    const std::string_view sampleCount =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const core::EntryCheck check = core::CheckEntries(lotSize, sampleCount);
    Require(check.narrowedLotSize.size() <= lotSize.size());
    Require(check.narrowedSampleCount.size() <= sampleCount.size());
    if (const auto* entries = std::get_if<core::Entries>(&check.outcome)) {
        Require(entries->lotSize >= 2 && entries->lotSize <= core::kMaxLotSize);
        Require(entries->sampleCount >= 1 && entries->sampleCount <= core::kMaxSampleCount);
        Require(entries->sampleCount < entries->lotSize);
    } else {
        Require(IsKnownBox(core::BoxOf(std::get<core::Rejection>(check.outcome))));
    }
    return 0;
}
