// Registers the UI toolkit's behaviours for content under their type names:
// "RectTransform", "Canvas", "CanvasScaler", "Image", "Text", "Button",
// "CanvasGroup", "GraphicRaycaster", "UIAnimator".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterUIToolkit(BehaviourRegistry& registry);

} // namespace Host
