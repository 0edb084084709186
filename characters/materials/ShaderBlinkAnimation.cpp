/*
 * Drives the named shader floats of all child mesh renderers from one curve. OnEnable collects the
 * renderers and records their shared materials, Update writes the curve's value, and OnDisable
 * puts the recorded materials back.
 */
#include "characters/materials/ShaderBlinkAnimation.h"

#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

void ShaderBlinkAnimation::OnEnable() {
    renderers.clear();
    sharedMaterials.clear();
    for (Host::MeshRenderer* renderer : Object().GetBehavioursInChildren<Host::MeshRenderer>()) {
        renderers.push_back(HandleOf(*renderer));
        // Kept at the same index as its renderer, since OnDisable pairs the two lists by position;
        // an empty material is stored too.
        sharedMaterials.push_back(renderer->SharedMaterial());
    }
    isInit = true;
    propertyIds.clear();
    for (const std::string& name : shaderProperties) propertyIds.push_back(Host::Material::PropertyToID(name));
    time = 0;
    endTime = curve.Keys().empty() ? 0.0f : curve.Keys().back().time;
}

void ShaderBlinkAnimation::Update() {
    // Tested before the step, so the frame that passes the end still evaluates there: with an end
    // of 1, 0.95 plus 0.1 gives 1.05, and the next frame restarts from 0.
    if (time > endTime) time = 0;
    if (!isInit) return;
    time += GetTime().DeltaTime();
    const float value = curve.Evaluate(time);
    for (const auto& handle : renderers) {
        Host::MeshRenderer* renderer = handle.Get();
        if (!renderer) continue;
        const Host::MaterialPtr own = renderer->GetMaterial();
        for (int id : propertyIds) own->SetFloat(id, value);
    }
}

void ShaderBlinkAnimation::OnDisable() {
    for (size_t i = 0; i < renderers.size(); ++i)
        if (Host::MeshRenderer* renderer = renderers[i].Get()) {
            if (sharedMaterials[i])
                renderer->SetSharedMaterial(sharedMaterials[i]);
            else
                renderer->SetSharedMaterials({});
        }
}

} // namespace Kestrine
