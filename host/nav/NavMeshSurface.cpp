/*
 * Chooses the mesh a surface offers: the baked file if it matches the geometry, otherwise a bake
 * in memory. Each load fills a new NavMesh and then swaps the shared pointer, so copies of the
 * surface holding the old one are not affected. Agents and obstacles get their surface through
 * Find, which passes over those without a loaded mesh.
 */
#include "host/nav/NavMeshSurface.h"

#include "host/log/Log.h"
#include "host/scene/Scene.h"

namespace Host {

NavMeshSurface::NavMeshSurface() : _mesh(std::make_shared<NavMesh>()) {}
// A copy shares the NavMesh, including its obstacles, until one of the two loads or sets another.
// _tried and _rebaked are not carried over.
NavMeshSurface::NavMeshSurface(const NavMeshSurface& other)
    : Behaviour(other), mesh(other.mesh), geometry(other.geometry), settings(other.settings), _mesh(other._mesh) {}

// Refused data still replaces the old mesh, leaving an empty one. Load differs: it keeps the old
// mesh on failure.
void NavMeshSurface::SetMesh(const NavMeshData& data) {
    std::string error;
    auto fresh = std::make_shared<NavMesh>();
    if (!fresh->Load(data, error)) Log::Error("NavMeshSurface: " + error);
    _mesh = std::move(fresh);
}

bool NavMeshSurface::Load(const ContentRoot& root) {
    _rebaked = false;
    // Set before anything can fail, so that LoadPending does not repeat a failed load.
    _tried = true;
    std::string why;
    NavGeometry input;
    bool haveInput = false;
    if (geometry.IsSet()) {
        if (auto text = root.ReadText(geometry.path, &why)) {
            std::string error;
            if (NavGeometry::FromJson(*text, input, error))
                haveInput = true;
            else
                Log::Warning("NavMeshSurface: " + geometry.path + ": " + error);
        } else {
            Log::Warning("NavMeshSurface: cannot read " + geometry.path + ": " + why);
        }
    }
    NavMeshData data;
    bool haveFile = false;
    if (mesh.IsSet()) {
        std::string error;
        if (auto file = root.ResolveFile(mesh.path, &why)) {
            if (NavMeshData::Load(*file, data, error))
                haveFile = true;
            else
                Log::Warning("NavMeshSurface: " + error);
        } else {
            Log::Warning("NavMeshSurface: no baked mesh " + mesh.path + ": " + why);
        }
    }
    // The hashes can be compared only when both inputs were read. A file without readable geometry
    // is used as it is, geometry alone is baked, and with neither the load fails.
    if (haveFile && haveInput && data.inputHash != NavMeshBuilder::InputHash(input, settings)) {
        Log::Warning("NavMeshSurface: " + mesh.path + " was baked from other geometry than " + geometry.path +
                     "; baking in memory (run navbake to update the file)");
        haveFile = false;
    }
    if (!haveFile) {
        if (!haveInput) {
            Log::Error("NavMeshSurface: no navigation mesh for " + Object().Name());
            return false;
        }
        std::string error;
        if (!NavMeshBuilder::Bake(input, settings, data, error)) {
            Log::Error("NavMeshSurface: baking " + geometry.path + " failed: " + error);
            return false;
        }
        _rebaked = true;
    }
    auto fresh = std::make_shared<NavMesh>();
    std::string error;
    if (!fresh->Load(data, error)) {
        Log::Error("NavMeshSurface: " + mesh.path + ": " + error);
        return false;
    }
    _mesh = std::move(fresh);
    return true;
}

// Loads every surface again, even one that already has a mesh, and returns how many succeeded.
int NavMeshSurface::LoadAll(Scene& scene, const ContentRoot& root) {
    int loaded = 0;
    for (NavMeshSurface* surface : scene.FindAll<NavMeshSurface>(true)) loaded += surface->Load(root) ? 1 : 0;
    return loaded;
}

// Picks up surfaces added since the last load. Those with neither path set are skipped, so a mesh
// given through SetMesh causes no error here.
int NavMeshSurface::LoadPending(Scene& scene, const ContentRoot& root) {
    int loaded = 0;
    for (NavMeshSurface* surface : scene.FindAll<NavMeshSurface>(true))
        if (!surface->_tried && (surface->mesh.IsSet() || surface->geometry.IsSet()))
            loaded += surface->Load(root) ? 1 : 0;
    return loaded;
}

// Asked every frame by drivers and agents: the scene tracks its enabled
// surfaces, so the scene is walked only when none of those has a mesh (a
// disabled surface still lends its own).
NavMeshSurface* NavMeshSurface::Find(const Scene& scene) {
    for (NavMeshSurface* surface : scene.Tracked<NavMeshSurface>())
        if (surface->Mesh().IsLoaded()) return surface;
    for (NavMeshSurface* surface : scene.FindAll<NavMeshSurface>(true))
        if (surface->Mesh().IsLoaded()) return surface;
    return nullptr;
}

} // namespace Host
