/*
 * Holds the parts of the pool that need no template parameter: the bulk pushes, template loading
 * and the scene check. Both bulk pushes gather handles first and then send each object through
 * PushToMainSceneRoot, which files it under its own key.
 */
#include "core/pooling/PoolingSystem.h"

#include "core/pooling/PoolableBehaviour.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"

namespace Kestrine {

void PoolingSystem::PushAllChilds(Host::Behaviour& behaviour, bool ignoreSelf) {
    // Collected first: each push re-parents the object it pushes.
    const std::vector<PoolableBehaviour*> found = behaviour.Object().GetBehavioursInChildren<PoolableBehaviour>(true);
    std::vector<Host::ComponentHandle<Host::Behaviour>> handles;
    // With ignoreSelf only the very behaviour passed in is left out; another poolable on the same
    // object is still pushed.
    for (PoolableBehaviour* poolable : found)
        if (!(ignoreSelf && poolable == &behaviour)) handles.push_back(poolable->Handle());
    // Handles are resolved one at a time, so an object destroyed during an earlier push is
    // skipped.
    for (const auto& handle : handles)
        if (auto* poolable = dynamic_cast<PoolableBehaviour*>(handle.Get())) PushToMainSceneRoot(*poolable);
}

void PoolingSystem::PushAllRoots(Host::Scene& scene) {
    std::vector<Host::ComponentHandle<Host::Behaviour>> handles;
    for (Host::SceneObject* root : scene.RootObjects())
        if (auto* poolable = root->GetBehaviour<PoolableBehaviour>()) handles.push_back(poolable->Handle());
    for (const auto& handle : handles)
        if (auto* poolable = dynamic_cast<PoolableBehaviour*>(handle.Get())) PushToMainSceneRoot(*poolable);
}

Host::SceneObject* PoolingSystem::LoadTemplate(Host::Resources& resources, std::string_view path) {
    // An unset path ends here, without reaching the loader or its log.
    if (path.empty()) return nullptr;
    return resources.LoadTemplate(path).Get(); // a missing or bad path is logged there
}

void PoolingSystem::MoveToScene(Host::SceneObject& object, Host::Scene& scene) {
    // A mismatch is only logged: the caller's object stays pooled or active as it was.
    if (&object.GetScene() == &scene) return;
    Host::Log::Error("PoolingSystem: " + object.Name() + " cannot move to another engine's scene; it stays in its own");
}

} // namespace Kestrine
