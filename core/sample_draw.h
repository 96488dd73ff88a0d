#pragma once

// Draws n distinct numbers from 1..N without replacement, each draw uniform over what is left.
//
// The pool is the texts of 1..N in text order ("1" < "10" < "100" < "11" < "19" < "2"), and each
// value u picks the text at position floor(u * K) + 1 of the K texts left. Instead of lists of
// texts, the draw keeps the sorted positions (in that text order) of the picks and turns each
// position back into its number by arithmetic on decimal prefixes. The picks are exactly those of
// the lists of texts, at a cost close to drawing and sorting n numbers.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/random_source.h"

namespace core {

// Returns the sample in ascending order and calls phaseDone at the end of each of the four
// phases: pool, draw, conversion, sort. Any N <= 32767 works; n is clamped to 0..N.
std::vector<std::int16_t> DrawSample(std::int16_t lotSize, std::int16_t sampleCount,
                                     const std::function<void()>& phaseDone, UniformSource& source);

// The same with a generator freshly seeded from the operating system's entropy.
std::vector<std::int16_t> DrawSample(std::int16_t lotSize, std::int16_t sampleCount,
                                     const std::function<void()>& phaseDone);

// The items a sampling plan of `sampleSize` inspects in a lot of `lotSize`: every one, 1..N, on
// 100 % inspection (the sample size reaches the lot size), else a draw of that many; phaseDone
// is called as DrawSample calls it.
std::vector<std::int16_t> PlannedSample(std::int16_t lotSize, int sampleSize,
                                        const std::function<void()>& phaseDone);

// `size` of the items of `sample` (sorted), each such part equally likely, in ascending order; all
// of them when `size` reaches their number. A class of defect whose plan needs fewer items than
// the lot's largest is judged on such a part: a uniform part of a uniform sample is a uniform
// sample of the lot.
std::vector<std::int16_t> SubSample(const std::vector<std::int16_t>& sample, int size);

// The second sample of a double plan: `size` of the items of 1..lotSize not in `first` (sorted),
// each such set equally likely, in ascending order; all of them when `size` reaches their number.
std::vector<std::int16_t> SecondSample(std::int16_t lotSize, const std::vector<std::int16_t>& first,
                                       int size);

}  // namespace core
