/*
 * Fills the registry with the behaviours that UI content can name: the host's toolkit and tween
 * types, then the window provider, scaler, safe-area behaviours, buttons, windows, panels and
 * widgets. Each string repeats the class name exactly. The abstract SafeAreaBaseBehaviour has no
 * entry, since it cannot be instantiated.
 */
#include "ui/RegisterUI.h"

#include "host/content/BehaviourRegistry.h"
#include "host/tween/RegisterTween.h"
#include "host/ui/RegisterUIToolkit.h"
#include "ui/AdaptiveCanvasScaler.h"
#include "ui/SafeAreaCompensator.h"
#include "ui/SafeAreaFitter.h"
#include "ui/UIButtonPointerDownClick.h"
#include "ui/UIHoldButton.h"
#include "ui/UISafeArea.h"
#include "ui/UIWindowsProvider.h"
#include "ui/battle/BattlePanel.h"
#include "ui/battle/GunSlot.h"
#include "ui/battle/WeaponSelector.h"
#include "ui/hud/HudPanel.h"
#include "ui/hud/InCarPanel.h"
#include "ui/hud/OutCarPanel.h"
#include "ui/hud/PlayerDamagePanel.h"
#include "ui/hud/WantedLevelPanel.h"
#include "ui/widgets/AnimatedButton.h"
#include "ui/widgets/StringToSpriteBinding.h"
#include "ui/windows/GameOverScreenUIWindow.h"
#include "ui/windows/GamePlayScreenUIWindow.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/GunSelectorUiWindow.h"
#include "ui/windows/QuestFailedScreenUIWindow.h"
#include "ui/windows/StartScreenUIWindow.h"
#include "ui/windows/TransitionScreenUIWindow.h"

namespace Kestrine {

void RegisterUI(Host::BehaviourRegistry& registry) {
    // Window templates are made of the toolkit's elements.
    Host::RegisterUIToolkit(registry);
    Host::RegisterTween(registry);
    // Content sets the provider's windowsHolderTransform, the parent under which window copies are
    // created.
    registry.Register<UIWindowsProvider>("UIWindowsProvider");
    registry.Register<AdaptiveCanvasScaler>("AdaptiveCanvasScaler");
    // UIHoldButton raises its event on press and on release, the next one on press alone.
    registry.Register<UIHoldButton>("UIHoldButton");
    registry.Register<UIButtonPointerDownClick>("UIButtonPointerDownClick");
    // UISafeArea fits once in Awake, while SafeAreaFitter fits again after size changes.
    // SafeAreaCompensator listens to a fitter and needs one assigned to have an effect.
    registry.Register<UISafeArea>("UISafeArea");
    registry.Register<SafeAreaFitter>("SafeAreaFitter");
    registry.Register<SafeAreaCompensator>("SafeAreaCompensator");
    // UIWindowsProvider builds a template path from the window's type name: a type named
    // GamePlayUIWindow is loaded from UISystem/Windows/GamePlayUIWindow. Renaming a window
    // therefore affects where its template is looked for.
    registry.Register<GamePlayUIWindow>("GamePlayUIWindow");
    registry.Register<TransitionScreenUIWindow>("TransitionScreenUIWindow");
    // Spelled with "Ui" like its class, unlike the other windows.
    registry.Register<GunSelectorUiWindow>("GunSelectorUiWindow");
    registry.Register<GameOverScreenUIWindow>("GameOverScreenUIWindow");
    registry.Register<QuestFailedScreenUIWindow>("QuestFailedScreenUIWindow");
    registry.Register<StartScreenUIWindow>("StartScreenUIWindow");
    registry.Register<GamePlayScreenUIWindow>("GamePlayScreenUIWindow");
    registry.Register<HudPanel>("HudPanel");
    registry.Register<PlayerDamagePanel>("PlayerDamagePanel");
    registry.Register<InCarPanel>("InCarPanel");
    registry.Register<OutCarPanel>("OutCarPanel");
    registry.Register<WantedLevelPanel>("WantedLevelPanel");
    registry.Register<BattlePanel>("BattlePanel");
    registry.Register<GunSlot>("GunSlot");
    registry.Register<WeaponSelector>("WeaponSelector");
    registry.Register<AnimatedButton>("AnimatedButton");
    registry.Register<StringToSpriteBinding>("StringToSpriteBinding");
}

} // namespace Kestrine
