#include "core/random_source.h"

#include <bit>
#include <chrono>
#include <exception>
#include <random>

#if defined(__unix__)
#include <time.h>
#include <unistd.h>
#endif

namespace core {

namespace {

std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

std::array<std::uint64_t, 4> SeedFrom(std::random_device& device) {
    std::array<std::uint64_t, 4> seed{};
    for (auto& word : seed) {
        word = static_cast<std::uint64_t>(device()) << 32 | device();
    }
    return seed;
}

// The standard library's default source may be the processor's seed instruction, which takes
// tens of microseconds a call under virtual machines; the kernel's pool is as good and quick,
// and one call for all 32 bytes costs a tenth of eight calls for four.
std::array<std::uint64_t, 4> EntropySeed() {
#if defined(__unix__)
    std::array<std::uint64_t, 4> seed{};
    if (getentropy(seed.data(), sizeof seed) == 0) return seed;
#endif
    try {
        std::random_device kernel("getentropy");
        return SeedFrom(kernel);
    } catch (const std::exception&) {
        std::random_device fallback;
        return SeedFrom(fallback);
    }
}

}  // namespace

ClockMixedGenerator::ClockMixedGenerator() : ClockMixedGenerator(EntropySeed()) {}

ClockMixedGenerator::ClockMixedGenerator(const std::array<std::uint64_t, 4>& seed) : state_(seed) {
    // xoshiro must never hold the all-zero state.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = SplitMix64(0);
}

// A coarse clock serves as well for mixing (the state carries the randomness, the clock only
// keeps starts apart) and costs a quarter of the fine one.
void ClockMixedGenerator::ReseedFromClock() {
#if defined(CLOCK_REALTIME_COARSE)
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Mix(static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
        static_cast<std::uint64_t>(now.tv_nsec));
#else
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    Mix(static_cast<std::uint64_t>(now));
#endif
}

void ClockMixedGenerator::Mix(std::uint64_t clockValue) {
    state_[0] ^= SplitMix64(clockValue);
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = SplitMix64(0);
    NextBits();  // spread the mixed word over the whole state
}

double ClockMixedGenerator::Next() {
    return static_cast<double>(NextBits() >> 11) * 0x1.0p-53;
}

std::uint64_t ClockMixedGenerator::NextBits() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
}

}  // namespace core
