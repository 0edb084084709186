// The screen after the player is killed ("WASTED") or arrested ("BUSTED"):
// Resurrect (killed) or Pay (arrested) for a rewarded advertisement brings
// him back where he fell; Continue respawns him at a hospital or a police
// station. Each way out acts once.
#pragma once

#include "host/scene/ObjectHandle.h"
#include "host/ui/Button.h"
#include "ui/UIWindowBase.h"

#include <memory>

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class IAdsService;
class UIWindowsProvider;

class GameOverScreenUIWindow : public UIWindowBase {
public:
    class WindowParameters : public UIWindowParameters {
    public:
        bool Wasted = false; // killed; arrested when false
        explicit WindowParameters(bool wasted = false) : Wasted(wasted) {}
    };

    // How the player left the screen.
    enum class Exit { None, Continue, Resurrect, Pay };

    Host::ComponentHandle<Host::Button> _payButton;
    Host::ComponentHandle<Host::Button> _resurrectButton;
    Host::ComponentHandle<Host::Button> _continueButton;
    Host::ObjectHandle _wasted;
    Host::ObjectHandle _busted;

    template <class V>
    void Fields(V& v) {
        v("_payButton", _payButton);
        v("_resurrectButton", _resurrectButton);
        v("_continueButton", _continueButton);
        v("_wasted", _wasted);
        v("_busted", _busted);
    }

    GameOverScreenUIWindow() = default;
    GameOverScreenUIWindow(const GameOverScreenUIWindow& other);

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void Hide() override;
    void UpdateUI();
    void HandleResurrectButtonClick();
    void HandlePayButtonClick();
    void HandleContinueButtonClick();
    void Continue();
    bool IsWasted() const { return _isWasted; }
    Exit ExitTaken() const { return _exit; }

private:
    void RemoveListeners();
    void ShowRewardedResurrect(bool pay);
    void Resurrect(Exit exit);

    IAdsService* _adsService = nullptr;
    Host::Ecs::World* _world = nullptr;
    UIWindowsProvider* _windowsProvider = nullptr;
    std::shared_ptr<UIWindowParameters> _windowParameters;
    bool _isWasted = true;
    Exit _exit = Exit::None;  // the way out taken; each acts once
    bool _continuing = false; // Continue was tapped
    bool _adOpen = false;     // a rewarded advertisement is on screen
    int _payListener = -1;
    int _resurrectListener = -1;
    int _continueListener = -1;
};

} // namespace Kestrine
