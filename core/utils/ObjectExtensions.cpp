/*
 * Applies changes to an object and everything below it, and searches upwards for a root canvas.
 * The layer methods share one recursive walk: the saving form fills a map by instance id, which
 * the restoring form later reads.
 */
#include "core/utils/ObjectExtensions.h"

#include "host/render/ParticleSystem.h"
#include "host/ui/Canvas.h"

namespace Kestrine {

namespace {

template <class F>
void ForSelfAndDescendants(Host::SceneObject& object, F&& visit) {
    visit(object);
    for (Host::SceneObject* child : object.Children()) ForSelfAndDescendants(*child, visit);
}

} // namespace

void ObjectExtensions::SetLayerForAllInChildAndParent(Host::SceneObject& object, int layer) {
    ForSelfAndDescendants(object, [layer](Host::SceneObject& o) { o.SetLayer(layer); });
}

void ObjectExtensions::SetLayerForAllInChildAndParent(Host::SceneObject& object, int layer, LayersData& oldLayersData) {
    // Starts empty so that entries from an earlier call cannot be restored later.
    oldLayersData = LayersData();
    ForSelfAndDescendants(object, [&](Host::SceneObject& o) {
        // Must be read before SetLayer, or the map would hold the new layer.
        oldLayersData[o.InstanceId()] = o.Layer();
        o.SetLayer(layer);
    });
}

void ObjectExtensions::SetLayersForAllInChildAndParent(Host::SceneObject& object, const LayersData& layersData) {
    ForSelfAndDescendants(object, [&](Host::SceneObject& o) {
        if (const auto found = layersData.find(o.InstanceId()); found != layersData.end()) o.SetLayer(found->second);
    });
}

Host::Canvas* ObjectExtensions::GetFirstRootCanvasInParent(const Host::SceneObject& object) {
    for (const Host::SceneObject* at = &object; at; at = at->Parent())
        for (Host::Canvas* canvas : at->GetBehaviours<Host::Canvas>())
            if (canvas->IsRootCanvas()) return canvas;
    return nullptr;
}

void ObjectExtensions::DisableParticlesEmission(Host::SceneObject& object) {
    // Inactive descendants are included, and each system found is stopped by its own call.
    for (Host::ParticleSystem* particles : object.GetBehavioursInChildren<Host::ParticleSystem>(true))
        particles->Stop(false, false);
}

} // namespace Kestrine
