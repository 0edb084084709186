// The run's random source: a Mersenne twister from a 64-bit seed. The draws
// are computed here rather than by the standard distributions, whose output
// may differ between library versions, so a seed replays everywhere.
#pragma once

#include "host/random/IRandom.h"

#include <cstdint>
#include <random>

namespace Host {

inline constexpr uint64_t kDefaultSeed = 0;

class SeededRandom final : public IRandom {
public:
    explicit SeededRandom(uint64_t seed = kDefaultSeed);

    float Value() override;
    int Range(int min, int maxExclusive) override;

private:
    std::mt19937 _generator;
};

} // namespace Host
