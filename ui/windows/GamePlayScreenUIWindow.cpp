/*
 * Refreshes the level label on each show. Parameters of another type, or none, leave the earlier
 * ones in use; before any have come, the label code gets null.
 */
#include "ui/windows/GamePlayScreenUIWindow.h"

#include "ui/windows/LevelLabel.h"

namespace Kestrine {

void GamePlayScreenUIWindow::Show(std::shared_ptr<UIWindowParameters> windowParameters) {
    UIWindowBase::Show(windowParameters);
    if (auto typed = std::dynamic_pointer_cast<GamePlayScreenUIWindowParameters>(windowParameters))
        gamePlayScreenUIWindowParameters = std::move(typed);
    ShowLevelLabel(currentLevelTextField, currentLevelTextFormat, gamePlayScreenUIWindowParameters.get(),
                   "GamePlayScreenUIWindow");
}

} // namespace Kestrine
