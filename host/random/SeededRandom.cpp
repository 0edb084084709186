/*
 * Turns raw 32-bit generator outputs into fractions and whole numbers by plain arithmetic, one
 * output a draw, though an empty range uses none.
 */
#include "host/random/SeededRandom.h"

namespace Host {

namespace {

std::mt19937 Generator(uint64_t seed) {
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    return std::mt19937(sequence);
}

} // namespace

SeededRandom::SeededRandom(uint64_t seed) : _generator(Generator(seed)) {}

float SeededRandom::Value() {
    // 24 bits: every value is a float, 1 included.
    return static_cast<float>(_generator() >> 8) / 16777215.0f;
}

int SeededRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply and shift scale the output to the span: 2^31 with span 6 gives offset 3.
    return static_cast<int>(min + static_cast<int64_t>((uint64_t(_generator()) * span) >> 32));
}

} // namespace Host
