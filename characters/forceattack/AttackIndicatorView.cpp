/*
 * Passes display values on to the scene object, its scale and the sprite's material.
 */
#include "characters/forceattack/AttackIndicatorView.h"

#include "host/scene/SceneObject.h"

namespace Kestrine {

void AttackIndicatorView::SetActive(bool active) { Object().SetActive(active); }

void AttackIndicatorView::SetFill(float fill) {
    // A fill of 0.25 sets 270 degrees; without a sprite the call does nothing.
    if (Host::SpriteRenderer* sprite = spriteRenderer.Get())
        sprite->GetMaterial()->SetFloat(Host::SpriteRenderer::Arc2Id(), (1.0f - fill) * 360.0f);
}

void AttackIndicatorView::SetRadius(float radius) {
    GetTransform().SetLocalScale(Host::Vector3(radius, radius, radius));
}

} // namespace Kestrine
