// The humanoids' animator controllers, authored in code beside their clips:
// the player's, the civilians' and the gang's (content/Animation/*.json).
#pragma once

#include <nlohmann/json.hpp>

namespace HumanoidTool {

// The ground speed the walk and run clips travel at, m/s; the player's
// stick reaches the run at unitSpeed (10) on "Forward&Back".
constexpr float kWalkSpeed = 1.75f;
constexpr float kRunSpeed = 3.5f;

nlohmann::json PlayerController();
nlohmann::json PedestrianController();
nlohmann::json GangController();

} // namespace HumanoidTool
