// Takes a copy of its template from the pool at its own place; callable
// from designer event lists ("Spawn").
#pragma once

#include "core/pooling/PoolableBehaviour.h"

namespace Kestrine {

class PoolableObjectSpawner : public Host::Behaviour {
public:
    Host::ComponentHandle<PoolableBehaviour> prefab; // the template's poolable
    bool affectScale = false;

    PoolableObjectSpawner() = default;
    PoolableObjectSpawner(const PoolableObjectSpawner& other) = default;

    template <class V>
    void Fields(V& v) {
        v("prefab", prefab);
        v("affectScale", affectScale);
    }

    // The copy, which keeps whatever parent it had; nullptr without a template.
    PoolableBehaviour* Spawn() {
        PoolableBehaviour* key = prefab.Get();
        if (key == nullptr) return nullptr;
        PoolableBehaviour* copy = PoolingSystem::Pool(*key, GetTransform().Position(), Host::IdentityQuaternion());
        if (copy != nullptr)
            copy->GetTransform().SetLocalScale(affectScale ? GetTransform().LossyScale() : Host::Vector3(1.0f));
        return copy;
    }

    bool OnMessage(std::string_view name, const std::any&) override {
        if (name != "Spawn") return false;
        Spawn();
        return true;
    }
};

} // namespace Kestrine
