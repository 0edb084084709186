// The in-level title screen of the level flow: the level reached.
#pragma once

#include "host/ui/Text.h"
#include "ui/UIWindowBase.h"

#include <memory>
#include <string>

namespace Kestrine {

class GamePlayScreenUIWindow : public UIWindowBase {
public:
    class GamePlayScreenUIWindowParameters : public UIWindowParameters {
    public:
        int FinishedLevelsCount = 0;
        // There is no default constructor, so a caller has to give the count.
        explicit GamePlayScreenUIWindowParameters(int finishedLevelsCount) : FinishedLevelsCount(finishedLevelsCount) {}
    };

    Host::ComponentHandle<Host::Text> currentLevelTextField;
    // {0} marks where the number goes; a scene can replace the whole text through Fields.
    std::string currentLevelTextFormat = "Level {0}";

    template <class V>
    void Fields(V& v) {
        v("currentLevelTextField", currentLevelTextField);
        v("currentLevelTextFormat", currentLevelTextFormat);
    }

    GamePlayScreenUIWindow() = default;
    // Copies the label settings but not the last parameters, so a copy does not show the
    // original's level.
    GamePlayScreenUIWindow(const GamePlayScreenUIWindow& other)
        : UIWindowBase(other), currentLevelTextField(other.currentLevelTextField),
          currentLevelTextFormat(other.currentLevelTextFormat) {}

    void Show(std::shared_ptr<UIWindowParameters> windowParameters) override;

private:
    // Shared with the caller rather than copied, so a change the caller makes to it is seen on the
    // next Show. Empty until the first Show with this type.
    std::shared_ptr<GamePlayScreenUIWindowParameters> gamePlayScreenUIWindowParameters;
};

} // namespace Kestrine
