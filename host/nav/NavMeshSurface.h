// The navigation mesh of a scene: a behaviour on one scene object, holding
// the mesh that agents and obstacles of the scene use.
//
// Designer fields: "mesh" (the baked file, "Nav/DemoCity.nav") and
// "geometry" (its walkable input, "Nav/DemoCity.walkable.json"). Load reads
// both through the content root: when the stored input hash differs from
// the geometry's (the streets changed since the bake), or the file is
// missing or damaged, the mesh is baked again in memory with a warning
// (tools/navbake writes the file). The composition root calls LoadAll after
// loading a scene.
#pragma once

#include "host/content/ContentRoot.h"
#include "host/content/ResourceRef.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshBuilder.h"
#include "host/scene/Behaviour.h"

#include <memory>

namespace Host {

struct NavMeshAsset;
struct NavGeometryAsset;

class NavMeshSurface : public Behaviour {
public:
    NavMeshSurface();
    NavMeshSurface(const NavMeshSurface& other);

    ResourceRef<NavMeshAsset> mesh;
    ResourceRef<NavGeometryAsset> geometry;
    NavBuildSettings settings;

    template <class V>
    void Fields(V& v) {
        v("mesh", mesh);
        v("geometry", geometry);
        v("agentRadius", settings.agentRadius);
        v("agentHeight", settings.agentHeight);
        v("cellSize", settings.cellSize);
    }

    // False (logged) when neither the file nor a bake gives a mesh.
    [[nodiscard]] bool Load(const ContentRoot& root);
    static int LoadAll(Scene& scene, const ContentRoot& root);
    // Loads the surfaces not tried yet (scenes loaded later included).
    static int LoadPending(Scene& scene, const ContentRoot& root);
    bool Tried() const { return _tried; }
    void SetMesh(const NavMeshData& data);
    // True after Load when the mesh was baked in memory instead of read.
    bool WasRebaked() const { return _rebaked; }

    NavMesh& Mesh() { return *_mesh; }
    const NavMesh& Mesh() const { return *_mesh; }

    // The first surface with a loaded mesh (an enabled one first), or nullptr.
    static NavMeshSurface* Find(const Scene& scene);

private:
    std::shared_ptr<NavMesh> _mesh; // shared by copies: one mesh per scene
    bool _rebaked = false;
    bool _tried = false;
};

} // namespace Host
