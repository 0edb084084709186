// What the pool handles: a behaviour on the root of a scene object that
// carries its pool key and can destroy its object.
#pragma once

#include <cstdint>

namespace Kestrine {

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual int32_t GetPoolId() const = 0;
    virtual void SetPoolId(int32_t poolId) = 0;
    // Destroys the object's scene object unless it is already being destroyed.
    virtual void Destroy() = 0;
};

} // namespace Kestrine
