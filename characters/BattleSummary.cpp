/*
 * Builds the battle and explosion lines by searching a group of systems for certain types and
 * reading their counters. SummariseBattle goes through Count for single numbers and through Find
 * where several come from one system. Nothing is stored or changed here, and a system that is not
 * in the group reads as zero, so both lines are written either way.
 */
#include "characters/BattleSummary.h"

#include "characters/battle/BattleModeSystem.h"
#include "characters/battle/RetreatSystem.h"
#include "characters/explosions/ExplosionSystem.h"
#include "characters/follow/AgentFollowSystem.h"
#include "characters/forceattack/AttackInteractionSystem.h"
#include "characters/forceattack/ForceAttackSystem.h"
#include "characters/panic/PanicSystem.h"

namespace Kestrine {

namespace {

// The first system of type T in the group, or nullptr. Run once, at the end.
template <class T>
const T* Find(const Host::Ecs::Systems& systems) {
    // The cast is made on a pointer, so a system of another type gives nullptr and the search goes
    // on; a cast on the reference would throw instead. A class derived from T matches as well.
    for (int i = 0; i < systems.GetCount(); ++i)
        if (const auto* system = dynamic_cast<const T*>(&systems.GetSystem(i))) return system;
    return nullptr;
}

// T has to be named by the caller, while F is deduced from the lambda. The system is passed as
// const, so read can only call const getters.
template <class T, class F>
int Count(const Host::Ecs::Systems& systems, F read) {
    const T* system = Find<T>(systems);
    return system ? read(*system) : 0;
}

} // namespace

void SummariseBattle(const Host::Ecs::Systems& systems, std::vector<std::string>& lines) {
    const int entered = Count<BattleModeSystem>(systems, [](const auto& s) { return s.EnteredCount(); });
    const int retreats = Count<RetreatSystem>(systems, [](const auto& s) { return s.RetreatCount(); });
    const int taps = Count<ForceAttackSystem>(systems, [](const auto& s) { return s.TapCount(); });
    const int interactions = Count<AttackInteractionSystem>(systems, [](const auto& s) { return s.CompletedCount(); });
    lines.push_back("Battle: " + std::to_string(entered) + " entered, " + std::to_string(retreats) + " retreats, " +
                    std::to_string(taps) + " taps, " + std::to_string(interactions) + " interactions");

    // Looked up once because three numbers are read from it. Without the system the line reads
    // "Explosions: 0 (0 knocked down, 0 destructibles)".
    const ExplosionSystem* explosions = Find<ExplosionSystem>(systems);
    lines.push_back("Explosions: " + std::to_string(explosions ? explosions->ExplosionCount() : 0) + " (" +
                    std::to_string(explosions ? explosions->KnockedDownCount() : 0) + " knocked down, " +
                    std::to_string(explosions ? explosions->DestructibleCount() : 0) + " destructibles)");
}

} // namespace Kestrine
