// A disc that agents keep out of while the behaviour is enabled: the
// character's own body when it stands still (the player, a waiting NPC).
// Designer field: "radius".
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Host {

class NavMeshSurface;

class NavMeshObstacle : public Behaviour {
public:
    static constexpr int kExecutionOrder = 40; // placed before agents step

    float radius = 0.4f;
    template <class V>
    void Fields(V& v) {
        v("radius", radius);
    }

    // -1 while not placed on a mesh.
    int ObstacleId() const { return _id; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    int _id = -1;
    ComponentHandle<NavMeshSurface> _surface;
};

} // namespace Host
