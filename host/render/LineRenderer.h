// A polyline drawn as a camera-facing strip, its width and colour blended
// from start to end along the points.
#pragma once

#include "host/math/Math.h"
#include "host/render/Material.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <vector>

namespace Host {

class LineRenderer : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("positions", _positions);
        v("useWorldSpace", useWorldSpace);
        v("loop", loop);
        v("startWidth", startWidth);
        v("endWidth", endWidth);
        v("startColor", startColor);
        v("endColor", endColor);
    }

    int PositionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int count) { _positions.resize(count < 0 ? 0 : static_cast<size_t>(count)); }
    // Out-of-range indices are ignored on set and read as zero.
    void SetPosition(int index, Vector3 position) {
        if (index >= 0 && index < PositionCount()) _positions[index] = position;
    }
    Vector3 GetPosition(int index) const {
        return index >= 0 && index < PositionCount() ? _positions[index] : Vector3(0.0f);
    }
    void SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }
    const std::vector<Vector3>& Positions() const { return _positions; }

    bool useWorldSpace = true; // else the points move with the object
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1.0f};
    Color endColor{1.0f};
    MaterialPtr sharedMaterial;

private:
    std::vector<Vector3> _positions;
};

} // namespace Host
