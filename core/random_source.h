#pragma once

#include <array>
#include <cstdint>

namespace core {

// Where the draw takes its values u from. The program uses ClockMixedGenerator; tests script u.
class UniformSource {
public:
    virtual ~UniformSource() = default;
    virtual void ReseedFromClock() = 0;
    virtual double Next() = 0;  // 0 <= u < 1
};

// xoshiro256** (256 bits of state) seeded from the operating system's entropy. Reseeding mixes
// the clock into the state instead of replacing it, so several draws within one clock tick never
// start the sequence over, and two starts of the program never share a sequence.
class ClockMixedGenerator final : public UniformSource {
public:
    ClockMixedGenerator();
    explicit ClockMixedGenerator(const std::array<std::uint64_t, 4>& seed);

    void ReseedFromClock() override;
    void Mix(std::uint64_t clockValue);
    double Next() override;  // 53 random bits

private:
    std::uint64_t NextBits();

    std::array<std::uint64_t, 4> state_;
};

}  // namespace core
