/*
 * Fills the given registry with the UI behaviour types in one straight run, keeping no state of
 * its own.
 */
#include "host/ui/RegisterUIToolkit.h"

#include "host/content/BehaviourRegistry.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"
#include "host/ui/UIAnimator.h"

namespace Host {

// The keys are plain strings, independent of the C++ class names: renaming a class leaves its key
// alone, while editing a string changes the name content has to use. Graphic, the base of Image,
// gets no entry of its own.
void RegisterUIToolkit(BehaviourRegistry& registry) {
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<GraphicRaycaster>("GraphicRaycaster");
    registry.Register<UIAnimator>("UIAnimator");
}

} // namespace Host
