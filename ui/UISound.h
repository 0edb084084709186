// Sound events the windows and panels post on their own objects, by the
// sound project's name.
#pragma once

#include <string_view>

namespace Host {
class Behaviour;
}

namespace Kestrine::UISound {

inline constexpr std::string_view UI_QUEST_COMPLETE = "UI_QUEST_COMPLETE";
inline constexpr std::string_view UI_BUTTON_CLICK = "UI_BUTTON_CLICK";
inline constexpr std::string_view UI_WANTEDSTAR = "UI_WANTEDSTAR";

// Posts the event on the behaviour's object; nothing without a sound back end.
void Post(const Host::Behaviour& on, std::string_view eventName);

} // namespace Kestrine::UISound
