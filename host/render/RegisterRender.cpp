/*
 * Ties render behaviour classes to the names content uses for them. The string is the key and the
 * template argument the class, so a class can be renamed freely, while a changed string breaks
 * content that uses it.
 */
#include "host/render/RegisterRender.h"

#include "host/content/BehaviourRegistry.h"
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderSettings.h"
#include "host/render/SpriteRenderer.h"

namespace Host {

void RegisterRenderBehaviours(BehaviourRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<RenderSettings>("RenderSettings");
}

} // namespace Host
