#include "testing/literal_draw.h"

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

void InsertSorted(std::vector<std::string>& list, std::string text) {
    list.insert(std::upper_bound(list.begin(), list.end(), text), std::move(text));
}

}  // namespace

LiteralDraw DrawLiterally(std::int16_t lotSize, std::int16_t sampleCount,
                          core::UniformSource& source) {
    LiteralDraw draw;
    // Appending each text at its place gives the list that one sort gives, in far less time.
    std::vector<std::string> pool;
    for (int number = 1; number <= lotSize; ++number) pool.push_back(std::to_string(number));
    std::sort(pool.begin(), pool.end());

    for (int i = 0; i < sampleCount; ++i) {
        source.ReseedFromClock();
        const double u = source.Next();
        const auto rank =
            static_cast<std::size_t>(std::floor(u * static_cast<double>(pool.size())));
        InsertSorted(draw.pickList, pool[rank]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(rank));
    }

    for (const std::string& text : draw.pickList) {
        draw.unsortedSample.push_back(static_cast<std::int16_t>(std::stoi(text)));
    }

    draw.sample = draw.unsortedSample;
    for (std::size_t i = 1; i < draw.sample.size(); ++i) {
        for (std::size_t j = i; j > 0 && draw.sample[j - 1] > draw.sample[j]; --j) {
            std::swap(draw.sample[j - 1], draw.sample[j]);
        }
    }
    return draw;
}

}  // namespace testing_support
