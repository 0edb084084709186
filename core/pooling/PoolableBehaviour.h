// Base of pooled behaviours that are not entities (effects, debris).
#pragma once

#include "core/pooling/PoolingSystem.h"

namespace Kestrine {

// Stores the pool key and supplies the destruction and return steps that pooling needs. Copying
// takes the key along, so a copy is pooled under the same key as its source; subclasses may
// override PushToPool.
class PoolableBehaviour : public Host::Behaviour, public IPoolable {
public:
    PoolableBehaviour() = default;
    PoolableBehaviour(const PoolableBehaviour& other) : Host::Behaviour(other), _poolId(other._poolId) {}

    int32_t GetPoolId() const override { return _poolId; }
    void SetPoolId(int32_t poolId) override { _poolId = poolId; }
    void Destroy() override {
        if (!Object().IsPendingDestroy()) GetScene().Destroy(Object());
    }
    virtual void PushToPool() { PoolingSystem::Push(*this); }

private:
    int32_t _poolId = 0;
};

} // namespace Kestrine
