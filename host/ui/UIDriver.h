// Drives the UI headless: finds elements by path, clicks them and reads
// their state. Paths are object names from a root, "Canvas/Windows/Panel/Ok";
// the first root (and then child) with each name is taken, inactive ones
// included, so the state of hidden elements can be read too.
#pragma once

#include "host/math/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace Host {

class Scene;
class SceneObject;

class UIDriver {
public:
    explicit UIDriver(Scene& scene) : _scene(scene) {}

    SceneObject* Find(std::string_view path) const;

    // Clicks the button at path as a pointer would: true when it ran. Fails
    // (logged with the reason) when there is no such button, it is not
    // interactable, or its touches are off (no enabled raycaster or a canvas
    // group blocking raycasts).
    bool Click(std::string_view path) const;

    // Empty when there is no element or it has no text label.
    std::optional<std::string> TextOf(std::string_view path) const;
    // The fill of an image (its fillAmount), empty without an image.
    std::optional<float> FillOf(std::string_view path) const;
    // The value of a slider, empty without one.
    std::optional<float> SliderValueOf(std::string_view path) const;
    // Active in the hierarchy.
    bool IsActive(std::string_view path) const;
    // A button that would accept a click now.
    bool IsInteractable(std::string_view path) const;
    // The element's rectangle centre in screen pixels (for pointer input).
    std::optional<Vector2> ScreenCenterOf(std::string_view path) const;

private:
    Scene& _scene;
};

} // namespace Host
