// The screen after a quest fails: its retry button brings the player back,
// at home when he is alive, else where the killed respawn.
#pragma once

#include "host/ui/Button.h"
#include "ui/UIWindowBase.h"

namespace Host::Ecs {
class World;
}

namespace Kestrine {

class IAdsService;
class UIWindowsProvider;

class QuestFailedScreenUIWindow : public UIWindowBase {
public:
    Host::ComponentHandle<Host::Button> _continueButton;

    template <class V>
    void Fields(V& v) {
        v("_continueButton", _continueButton);
    }

    QuestFailedScreenUIWindow() = default;
    QuestFailedScreenUIWindow(const QuestFailedScreenUIWindow& other)
        : UIWindowBase(other), _continueButton(other._continueButton) {}

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;
    void Hide() override;
    void OnRetryButtonClicked();
    void Continue();

private:
    void RemoveListener();

    Host::Ecs::World* _ecsWorld = nullptr;
    IAdsService* _adsService = nullptr;
    UIWindowsProvider* _windowsProvider = nullptr;
    int _listener = -1;
    bool _retrying = false;
    bool _left = false;
};

} // namespace Kestrine
