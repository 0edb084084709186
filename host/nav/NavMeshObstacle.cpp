/*
 * Keeps one disc on a surface's mesh in step with the object, from OnEnable to OnDisable. An _id
 * of -1 means none is placed, and LateUpdate then retries each frame.
 */
#include "host/nav/NavMeshObstacle.h"

#include "host/nav/NavMeshSurface.h"
#include "host/scene/Scene.h"

namespace Host {

void NavMeshObstacle::OnEnable() {
    NavMeshSurface* surface = NavMeshSurface::Find(GetScene());
    if (!surface) return;
    _surface = surface->Object().GetHandle<NavMeshSurface>();
    _id = surface->Mesh().AddObstacle({GetTransform().Position(), radius, true});
}

void NavMeshObstacle::OnDisable() {
    // If the surface is already gone, there is nothing to remove.
    if (NavMeshSurface* surface = _surface.Get(); surface && _id >= 0) surface->Mesh().RemoveObstacle(_id);
    _id = -1;
}

void NavMeshObstacle::LateUpdate() {
    if (_id < 0) {
        OnEnable(); // the mesh may have been loaded after we were enabled
        return;
    }
    if (NavMeshSurface* surface = _surface.Get())
        surface->Mesh().SetObstacle(_id, {GetTransform().Position(), radius, true});
}

} // namespace Host
