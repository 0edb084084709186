// Shows a picture chosen by a string key (the quest card's task icons, keyed
// by the task kind): the first entry whose key equals it, or, with
// partialMatching, is contained in it; the default picture otherwise.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace Kestrine {

struct TaskIconData {
    std::string Value;
    std::string Sprite;

    template <class V>
    void Fields(V& v) {
        v("Value", Value);
        v("Sprite", Sprite);
    }
};

class StringToSpriteBinding : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Image> icon;
    std::string defaultSprite;
    bool partialMatching = false;
    std::vector<TaskIconData> icons; // in priority order

    template <class V>
    void Fields(V& v) {
        v("icon", icon);
        v("defaultSprite", defaultSprite);
        v("partialMatching", partialMatching);
        v("icons", icons);
    }

    StringToSpriteBinding() = default;
    StringToSpriteBinding(const StringToSpriteBinding& other)
        : Host::Behaviour(other), icon(other.icon), defaultSprite(other.defaultSprite),
          partialMatching(other.partialMatching), icons(other.icons) {}

    // None (nullopt) matches no entry.
    void SetValue(const std::optional<std::string>& key);
    // Shows the picture and forgets the key, so that setting the same key
    // again brings its own icon back.
    void SetSprite(const std::string& sprite);
    const std::optional<std::string>& CurrentValue() const { return currentValue; }

    void Awake() override;

private:
    void Show(const std::string& sprite);

    std::optional<std::string> currentValue;
};

} // namespace Kestrine
