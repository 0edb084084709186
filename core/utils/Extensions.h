// Value helpers: ground-plane projections, small arithmetic, bounds and
// colour; enumeration attributes; calling an optional action.
#pragma once

#include "core/utils/EnumExtensions.h"
#include "host/math/Math.h"
#include "host/mesh/Mesh.h"

#include <string_view>
#include <utility>

namespace Host {
class Animator;
class Transform;
} // namespace Host

namespace Kestrine {

struct Extensions {
    static Host::Vector2 XZ(const Host::Vector3& v) { return {v.x, v.z}; }
    static Host::Vector3 XZeroZ(const Host::Vector2& w) { return {w.x, 0.0f, w.y}; }
    static Host::Vector2 ZY(const Host::Vector3& v) { return {v.z, v.y}; }
    static float SimpleAbs(float f) { return f > 0 ? f : -f; }
    static float SQR(float f) { return f * f; }
    static int SQR(int i) { return i * i; }
    static Host::Vector3 MultiplyVector3(const Host::Vector3& v, const Host::Vector3& m) { return v * m; }
    static float GetVolume(const Host::Bounds& bounds) {
        const Host::Vector3 size = bounds.extents * 2.0f;
        return size.x * size.y * size.z;
    }
    // The world box in the transform's local space (centre and extents).
    static Host::Bounds InverseTransformBounds(const Host::Transform& transform, const Host::Bounds& worldBounds);
    static Host::Color SetAlpha(Host::Color colour, float alpha) {
        colour.a = alpha;
        return colour;
    }
    static Host::Color MultiplyAlpha(Host::Color colour, float m) {
        colour.a *= m;
        return colour;
    }
    static Host::Color MultiplyRGB(const Host::Color& colour, float m) {
        return {colour.r * m, colour.g * m, colour.b * m, colour.a};
    }

    // Whether the member carries an attribute of type A (EnumExtensions.h).
    template <class A, class E>
    static bool HaveAttribute(E value) {
        return EnumExtensions::FindAttribute<A>(value) != nullptr;
    }
    // The member's attribute of type A, or nullptr.
    template <class A, class E>
    static const A* GetAttributeFromEnumValue(E value) {
        return EnumExtensions::FindAttribute<A>(value);
    }

    // Animators. Whether the state playing on the layer plays the clip
    // `animClipName` (letters compared ignoring case).
    static bool IsAnimationClipCurrentlyPlaying(Host::Animator& animator, std::string_view animClipName,
                                                int layerIndex);
    // Plays the state with that name hash (AnimatorStateInfo.fullPathHash)
    // on the first layer that has it and poses it at once, in this frame.
    static void PlayAnimationAndUpdateAnimator(Host::Animator& animator, int stateNameHash);
    static void DisableAnimator(Host::Animator& animator);

    // Calls the action (a std::function or anything testable as one) when
    // there is one.
    template <class Action, class... Args>
    requires(sizeof...(Args) <= 2) static void InvokeSafely(const Action& action, Args&&... args) {
        if (action) action(std::forward<Args>(args)...);
    }
};

} // namespace Kestrine
