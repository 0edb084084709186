// Aiming and firing: how far a gun is raised, the marks of a holder ready
// to fire and of one that fired this frame, and the cutscene's stop.
#pragma once

namespace Kestrine {

// How far the gun is raised, 0..1.
struct GunStateComp {
    float Value = 0;
};
// Raised on its target this frame (cleared right after the attack).
struct CanAttackComp {};
// Attacked this frame (cleared after the animation controller).
struct AttackComp {};
// While any entity has it, nobody aims or fires and no holder has a target.
struct DisableAttackSystemComp {};

} // namespace Kestrine
