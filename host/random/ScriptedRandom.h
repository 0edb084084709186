// A random source for tests: queued draws come out first, in order (values
// clamped into [0, 1], whole numbers into the asked range); once a queue is
// empty its draws come from a fixed seed.
#pragma once

#include "host/random/SeededRandom.h"

#include <deque>
#include <initializer_list>

namespace Host {

class ScriptedRandom final : public IRandom {
public:
    explicit ScriptedRandom(uint64_t seed = kDefaultSeed) : _fallback(seed) {}

    ScriptedRandom& QueueValues(std::initializer_list<float> values);
    ScriptedRandom& QueueInts(std::initializer_list<int> values);
    int PendingValues() const { return static_cast<int>(_values.size()); }
    int PendingInts() const { return static_cast<int>(_ints.size()); }

    float Value() override;
    int Range(int min, int maxExclusive) override;

private:
    std::deque<float> _values;
    std::deque<int> _ints;
    SeededRandom _fallback;
};

} // namespace Host
