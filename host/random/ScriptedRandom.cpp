/*
 * Plays back draws from two independent queues, one for fractions and one for whole numbers, and
 * passes a draw to the seeded source when its queue is empty.
 */
#include "host/random/ScriptedRandom.h"

#include <algorithm>

namespace Host {

ScriptedRandom& ScriptedRandom::QueueValues(std::initializer_list<float> values) {
    _values.insert(_values.end(), values.begin(), values.end());
    return *this;
}

ScriptedRandom& ScriptedRandom::QueueInts(std::initializer_list<int> values) {
    _ints.insert(_ints.end(), values.begin(), values.end());
    return *this;
}

float ScriptedRandom::Value() {
    if (_values.empty()) return _fallback.Value();
    const float value = _values.front();
    _values.pop_front();
    return std::clamp(value, 0.0f, 1.0f);
}

int ScriptedRandom::Range(int min, int maxExclusive) {
    if (_ints.empty()) return _fallback.Range(min, maxExclusive);
    const int value = _ints.front();
    _ints.pop_front();
    // An empty range still uses up its queued number. A queued 9 asked for in [0, 6) gives 5.
    return maxExclusive <= min ? min : std::clamp(value, min, maxExclusive - 1);
}

} // namespace Host
