/*
 * Looks up a scene object by path and then acts on or reads one behaviour of it. Every query
 * starts with Find and does so afresh, so no element is remembered between calls. A missing object
 * and a missing behaviour give the same answer: false or an empty optional. Click alone logs why
 * it failed.
 */
#include "host/ui/UIDriver.h"

#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/ui/Button.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Slider.h"
#include "host/ui/Text.h"

namespace Host {

SceneObject* UIDriver::Find(std::string_view path) const {
    size_t slash = path.find('/');
    // Without a slash, substr takes the whole path, so "Canvas" names a root.
    std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : _scene.RootObjects()) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // When a root of the right name lacks the rest of the path, the search goes on to the next
        // root of that name.
        if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool UIDriver::Click(std::string_view path) const {
    SceneObject* object = Find(path);
    Button* button = object ? object->GetBehaviour<Button>() : nullptr;
    std::string where(path);
    if (!button) {
        Log::Warning("UI click: no button at " + where);
        return false;
    }
    // The checks run from the button itself to what lies above it, and the first that fails gives
    // the logged reason. Whether another graphic covers the button is not tested, as no screen
    // point is involved.
    if (!button->IsInteractable()) {
        Log::Warning("UI click: button not interactable at " + where);
        return false;
    }
    if (!GraphicRaycaster::AllowsHits(*object) || !CanvasGroup::AllowsRaycasts(*object)) {
        Log::Warning("UI click: touches are off at " + where);
        return false;
    }
    return button->Press();
}

std::optional<std::string> UIDriver::TextOf(std::string_view path) const {
    SceneObject* object = Find(path);
    Text* text = object ? object->GetBehaviour<Text>() : nullptr;
    if (!text) return std::nullopt;
    // The text as set, with any markup tags still in it; Text::ShownText gives it without them.
    return text->GetText();
}

std::optional<float> UIDriver::FillOf(std::string_view path) const {
    SceneObject* object = Find(path);
    Image* image = object ? object->GetBehaviour<Image>() : nullptr;
    if (!image) return std::nullopt;
    return image->FillAmount();
}

std::optional<float> UIDriver::SliderValueOf(std::string_view path) const {
    SceneObject* object = Find(path);
    Slider* slider = object ? object->GetBehaviour<Slider>() : nullptr;
    if (!slider) return std::nullopt;
    return slider->Value();
}

bool UIDriver::IsActive(std::string_view path) const {
    SceneObject* object = Find(path);
    return object && object->ActiveInHierarchy();
}

bool UIDriver::IsInteractable(std::string_view path) const {
    SceneObject* object = Find(path);
    Button* button = object ? object->GetBehaviour<Button>() : nullptr;
    // The same conditions as in Click, but without logging, so it can be polled. The button test
    // comes first and keeps a null object from being dereferenced.
    return button && button->IsInteractable() && GraphicRaycaster::AllowsHits(*object) &&
           CanvasGroup::AllowsRaycasts(*object);
}

std::optional<Vector2> UIDriver::ScreenCenterOf(std::string_view path) const {
    SceneObject* object = Find(path);
    RectTransform* rect = object ? object->GetBehaviour<RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    return rect->ScreenRect().Center();
}

} // namespace Host
