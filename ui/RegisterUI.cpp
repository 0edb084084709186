#include "ui/RegisterUI.h"

#include "host/content/BehaviourRegistry.h"
#include "host/ui/RegisterUIToolkit.h"
#include "ui/AdaptiveCanvasScaler.h"
#include "ui/SafeAreaCompensator.h"
#include "ui/SafeAreaFitter.h"
#include "ui/UIButtonPointerDownClick.h"
#include "ui/UIHoldButton.h"
#include "ui/UISafeArea.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/TransitionScreenUIWindow.h"

namespace Kestrine {

void RegisterUI(Host::BehaviourRegistry& registry) {
    // Window templates are made of the toolkit's elements.
    Host::RegisterUIToolkit(registry);
    registry.Register<UIWindowsProvider>("UIWindowsProvider");
    registry.Register<AdaptiveCanvasScaler>("AdaptiveCanvasScaler");
    registry.Register<UIHoldButton>("UIHoldButton");
    registry.Register<UIButtonPointerDownClick>("UIButtonPointerDownClick");
    registry.Register<UISafeArea>("UISafeArea");
    registry.Register<SafeAreaFitter>("SafeAreaFitter");
    registry.Register<SafeAreaCompensator>("SafeAreaCompensator");
    registry.Register<GamePlayUIWindow>("GamePlayUIWindow");
    registry.Register<TransitionScreenUIWindow>("TransitionScreenUIWindow");
}

} // namespace Kestrine
