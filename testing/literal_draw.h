#pragma once

// The draw written the plain way: the pool and the pick list as sorted lists of texts, each pick
// erased from the middle of the pool and inserted at its place in the pick list. Slow, but
// obviously right, so the tests hold the real draw to it and the benchmarks measure against it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/random_source.h"

namespace testing_support {

struct LiteralDraw {
    std::vector<std::string> pickList;         // in text order, after the draw phase
    std::vector<std::int16_t> unsortedSample;  // after the conversion phase
    std::vector<std::int16_t> sample;          // after the sort phase
};

LiteralDraw DrawLiterally(std::int16_t lotSize, std::int16_t sampleCount,
                          core::UniformSource& source);

}  // namespace testing_support
