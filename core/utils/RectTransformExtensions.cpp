/*
 * Builds an unrotated world rectangle for each element and compares two of them on both axes.
 */
#include "core/utils/RectTransformExtensions.h"

#include "host/scene/SceneObject.h"
#include "host/ui/RectTransform.h"

namespace Kestrine {

Host::Rect RectTransformExtensions::WorldRect(const Host::RectTransform& rectTransform) {
    const Host::Transform& transform = rectTransform.Object().GetTransform();
    const Host::Rect local = rectTransform.LocalRect();
    const Host::Vector3 scale = transform.LossyScale();
    const Host::Vector3 position = transform.Position();
    const float width = local.width * scale.x, height = local.height * scale.y;
    return {position.x - width * 0.5f, position.y - height * 0.5f, width, height};
}

bool RectTransformExtensions::Overlaps(const Host::RectTransform& a, const Host::RectTransform& b) {
    const Host::Rect ra = WorldRect(a), rb = WorldRect(b);
    // The comparisons are strict, so rectangles that only touch do not overlap: x spans 0 to 2 and
    // 2 to 4 give 2 < 2, which is false.
    return ra.x < rb.x + rb.width && rb.x < ra.x + ra.width && ra.y < rb.y + rb.height && rb.y < ra.y + ra.height;
}

} // namespace Kestrine
