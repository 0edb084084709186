/*
 * Maps a key to a picture and remembers the key, so setting the same one again does no work.
 */
#include "ui/widgets/StringToSpriteBinding.h"

namespace Kestrine {

void StringToSpriteBinding::Awake() {
    // A key set before Awake keeps its picture.
    if (!currentValue || currentValue->empty()) Show(defaultSprite);
}

void StringToSpriteBinding::Show(const std::string& sprite) {
    if (Host::Image* image = icon.Get()) image->sprite = sprite;
}

void StringToSpriteBinding::SetValue(const std::optional<std::string>& key) {
    if (key == currentValue) return;
    currentValue = key;
    // List order decides: with partial matching, key "CarTheft" and entries "Car" then "CarTheft",
    // the picture of "Car" is shown.
    if (key)
        for (const TaskIconData& entry : icons)
            if (entry.Value == *key || (partialMatching && key->find(entry.Value) != std::string::npos)) {
                Show(entry.Sprite);
                return;
            }
    Show(defaultSprite);
}

void StringToSpriteBinding::SetSprite(const std::string& sprite) {
    Show(sprite);
    currentValue.reset();
}

} // namespace Kestrine
