// Designer-drawn functions of one float: keyframes with in and out slopes,
// evaluated piecewise as cubic Hermite segments. Outside the keys the wrap
// modes apply (clamp holds the end value, loop repeats, ping-pong mirrors).
// A curve without keys evaluates to 0; one key gives its value everywhere.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Host {

// Evaluates a keyframed curve at a given time. Each way of setting keys ends in SortKeys, because
// Evaluate finds its segment by binary search and takes the first and last keys as the curve's
// range. A time outside that range is first mapped back into it by Wrap, then the two keys around
// it are blended.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope arriving at the key
    float outTangent = 0.0f; // slope leaving the key
};

enum class CurveWrapMode { Clamp, Loop, PingPong };

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys) : _keys(std::move(keys)) { SortKeys(); }

    static Curve Constant(float timeStart, float timeEnd, float value) {
        return Curve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
    }
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
        // Giving both ends the slope of the straight line makes the cubic collapse to that line:
        // from (0, 0) to (2, 10) the slope is 5. Equal times give 0 instead of dividing by zero.
        float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
        return Curve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
    }

    const std::vector<Keyframe>& Keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys) {
        _keys = std::move(keys);
        SortKeys();
    }
    void AddKey(Keyframe key) {
        _keys.push_back(key);
        SortKeys();
    }

    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

    float Evaluate(float time) const {
        if (_keys.empty()) return 0.0f;
        if (_keys.size() == 1) return _keys.front().value;
        float start = _keys.front().time;
        float end = _keys.back().time;
        if (time < start)
            time = Wrap(time, start, end, preWrapMode);
        else if (time > end)
            time = Wrap(time, start, end, postWrapMode);
        // Finds the first key strictly later than `time`, so the key before it is at or before
        // `time`. Where keys share a time, the last of them starts the segment, which gives a jump
        // in value.
        auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                     [](float t, const Keyframe& key) { return t < key.time; });
        if (next == _keys.begin()) return _keys.front().value;
        // Reached when `time` is exactly the last key's time, since no key is later.
        if (next == _keys.end()) return _keys.back().value;
        const Keyframe& a = *(next - 1);
        const Keyframe& b = *next;
        float span = b.time - a.time;
        if (span <= 0.0f) return b.value;
        // Infinite slopes are steps: hold the left key's value.
        if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
        // Slopes are per unit of time while s runs from 0 to 1, hence the factor `span` on the
        // tangents below. With flat keys (0, 0) and (2, 10), time 1 gives s = 0.5, h01 = 0.5 and
        // the result 5.
        float s = (time - a.time) / span;
        float s2 = s * s;
        float s3 = s2 * s;
        float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        float h10 = s3 - 2.0f * s2 + s;
        float h01 = -2.0f * s3 + 3.0f * s2;
        float h11 = s3 - s2;
        return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
    }

    float operator()(float time) const { return Evaluate(time); }

private:
    // The stable sort keeps keys of equal time in the order given, which decides the value on each
    // side of a jump.
    void SortKeys() {
        std::stable_sort(_keys.begin(), _keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    }

    static float Wrap(float time, float start, float end, CurveWrapMode mode) {
        float length = end - start;
        if (mode == CurveWrapMode::Clamp || length <= 0.0f) return std::clamp(time, start, end);
        float offset = time - start;
        if (mode == CurveWrapMode::Loop) {
            float wrapped = std::fmod(offset, length);
            // fmod keeps the sign of the offset. With keys from 0 to 4, time -1 gives -1, raised
            // to 3.
            if (wrapped < 0.0f) wrapped += length;
            return start + wrapped;
        }
        float period = 2.0f * length;
        float wrapped = std::fmod(offset, period);
        if (wrapped < 0.0f) wrapped += period;
        // The second half of the period runs backwards: with keys from 0 to 4, time 5 has period 8
        // and mirrors to 3.
        return start + (wrapped <= length ? wrapped : period - wrapped);
    }

    std::vector<Keyframe> _keys;
};

} // namespace Host
