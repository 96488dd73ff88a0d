#include "core/sample_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace core {

namespace {

// 1, 11, 111, ...: the size of a complete decimal subtree with that many lengths.
constexpr std::array<int, 7> kRepunit{0, 1, 11, 111, 1111, 11111, 111111};

// Division by a repunit, written with constant divisors so that it compiles to multiplications.
int DivideByRepunit(int value, int lengths) {
    switch (lengths) {
        case 1:
            return value;
        case 2:
            return value / 11;
        case 3:
            return value / 111;
        case 4:
            return value / 1111;
        case 5:
            return value / 11111;
        default:
            return value / kRepunit[static_cast<std::size_t>(lengths)];
    }
}

// The numbers 1..N in text order, addressed by 1-based position. Seen as a tree of decimal
// prefixes, every subtree off the path of N + 1's prefixes is complete, so a position is found
// by arithmetic on subtree sizes, one division a digit.
class TextOrder {
public:
    explicit TextOrder(int lotSize) : lotSize_(lotSize) {
        while (digits_ < 6 && lotSize >= power_[static_cast<std::size_t>(digits_)]) {
            power_[static_cast<std::size_t>(digits_) + 1] =
                power_[static_cast<std::size_t>(digits_)] * 10;
            ++digits_;
        }
    }

    int NumberAt(int rank) const {
        int first = 1;  // the first sibling at this depth
        for (int depth = 1;; ++depth) {
            const int lengths = digits_ - depth + 1;  // lengths below a sibling, its own included
            const int below = power_[static_cast<std::size_t>(lengths) - 1];
            const int pathPrefix = (lotSize_ + 1) / below;  // N + 1's prefix at this depth
            // Siblings before the path hold every length, those after it lack the longest one.
            const int fullCount = std::clamp(pathPrefix - first, 0, 10);
            const int fullSize = kRepunit[static_cast<std::size_t>(lengths)];
            if (rank <= fullCount * fullSize) return InComplete(first, rank, lengths);
            rank -= fullCount * fullSize;
            const int onPath = first + fullCount;
            const int shortSize = kRepunit[static_cast<std::size_t>(lengths) - 1];
            if (onPath == pathPrefix) {
                const int pathSize = shortSize + (lotSize_ + 1 - pathPrefix * below);
                if (rank <= pathSize) {
                    if (rank == 1) return onPath;
                    --rank;
                    first = onPath * 10;
                    continue;
                }
                rank -= pathSize;
                return InComplete(onPath + 1, rank, lengths - 1);
            }
            return InComplete(onPath, rank, lengths - 1);
        }
    }

private:
    // The rank-th number among the complete subtrees, each with the given lengths, of the
    // siblings first, first + 1, ...
    static int InComplete(int first, int rank, int lengths) {
        const int sibling = DivideByRepunit(rank - 1, lengths);
        int number = first + sibling;
        rank -= sibling * kRepunit[static_cast<std::size_t>(lengths)];
        while (rank > 1) {
            --rank;
            --lengths;
            const int child = DivideByRepunit(rank - 1, lengths);
            number = number * 10 + child;
            rank -= child * kRepunit[static_cast<std::size_t>(lengths)];
        }
        return number;
    }

    int lotSize_;
    int digits_ = 0;
    std::array<int, 7> power_{1};
};

// The pool of positions 1..N, kept as the sorted positions taken from it: at most n of them,
// so taking one costs a binary search and a short move rather than anything of size N. The taken
// positions in order are the pick list in text order.
class PositionPool {
public:
    explicit PositionPool(int expectedTakes) {
        taken_.reserve(static_cast<std::size_t>(expectedTakes));
    }

    // Takes the rank-th position still in the pool (1-based).
    void TakeNth(int rank) {
        // taken_[k] - k is how many present positions lie before taken_[k], plus one; it never
        // decreases, so the taken positions before the answer are found by bisection.
        // The loop runs a fixed number of times for a given size and selects without branching,
        // so it costs no mispredictions.
        const auto isBefore = [&](std::size_t k) {
            return taken_[k] - static_cast<int>(k) <= rank;
        };
        std::size_t before = 0;
        if (!taken_.empty()) {
            for (std::size_t len = taken_.size(); len > 1;) {
                const std::size_t half = len / 2;
                before = isBefore(before + half) ? before + half : before;
                len -= half;
            }
            before += isBefore(before) ? 1 : 0;
        }
        taken_.insert(taken_.begin() + static_cast<std::ptrdiff_t>(before),
                      static_cast<std::int16_t>(rank + static_cast<int>(before)));
    }

    const std::vector<std::int16_t>& Taken() const { return taken_; }

private:
    std::vector<std::int16_t> taken_;  // positions fit 16 bits as N does
};

}  // namespace

std::vector<std::int16_t> DrawSample(std::int16_t lotSize, std::int16_t sampleCount,
                                     const std::function<void()>& phaseDone,
                                     UniformSource& source) {
    const int total = std::max<int>(lotSize, 0);
    const int count = std::clamp<int>(sampleCount, 0, total);

    const TextOrder order(total);
    PositionPool pool(count);
    phaseDone();

    for (int left = total; left > total - count; --left) {
        source.ReseedFromClock();
        const double u = source.Next();
        const double scaled = u >= 0 ? std::floor(u * left) : 0;  // also maps NaN to 0
        const int rank = static_cast<int>(std::min<double>(scaled, left - 1)) + 1;
        pool.TakeNth(rank);
    }
    phaseDone();

    std::vector<std::int16_t> sample;
    sample.reserve(pool.Taken().size());
    for (const int position : pool.Taken()) {
        sample.push_back(static_cast<std::int16_t>(order.NumberAt(position)));
    }
    phaseDone();

    std::sort(sample.begin(), sample.end());
    phaseDone();
    return sample;
}

std::vector<std::int16_t> DrawSample(std::int16_t lotSize, std::int16_t sampleCount,
                                     const std::function<void()>& phaseDone) {
    ClockMixedGenerator generator;
    return DrawSample(lotSize, sampleCount, phaseDone, generator);
}

std::vector<std::int16_t> PlannedSample(std::int16_t lotSize, int sampleSize,
                                        const std::function<void()>& phaseDone) {
    if (sampleSize < lotSize)
        return DrawSample(lotSize, static_cast<std::int16_t>(sampleSize), phaseDone);
    std::vector<std::int16_t> every(static_cast<std::size_t>(std::max<int>(lotSize, 0)));
    std::iota(every.begin(), every.end(), std::int16_t{1});
    for (int phase = 0; phase < 4; ++phase) phaseDone();
    return every;
}

std::vector<std::int16_t> SubSample(const std::vector<std::int16_t>& sample, int size) {
    if (size >= std::ssize(sample)) return sample;
    std::vector<std::int16_t> part;
    part.reserve(static_cast<std::size_t>(std::max(size, 0)));
    // The places of the part among the sample's, drawn as a sample is from a lot.
    for (const std::int16_t place : DrawSample(static_cast<std::int16_t>(sample.size()),
                                               static_cast<std::int16_t>(size), [] {})) {
        part.push_back(sample[static_cast<std::size_t>(place - 1)]);
    }
    return part;
}

std::vector<std::int16_t> SecondSample(std::int16_t lotSize, const std::vector<std::int16_t>& first,
                                       int size) {
    std::vector<std::int16_t> rest;
    rest.reserve(static_cast<std::size_t>(lotSize));
    auto taken = first.begin();
    for (int item = 1; item <= lotSize; ++item) {
        if (taken != first.end() && *taken == item) {
            ++taken;
            continue;
        }
        rest.push_back(static_cast<std::int16_t>(item));
    }
    return SubSample(rest, size);
}

}  // namespace core
