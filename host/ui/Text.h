// A text label. With richText the markup of RichText is read; maxVisibleCharacters
// limits how many characters of the shown text are drawn (the typewriter).
#pragma once

#include "host/scene/Fields.h"
#include "host/ui/Graphic.h"
#include "host/ui/RichText.h"

#include <string>

namespace Host {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Pairs each alignment with its name; a value added to the enum needs an entry here to have one.
template <>
struct EnumNames<TextAlignment> {
    static constexpr EnumName<TextAlignment> Values[] = {
        {TextAlignment::TopLeft, "TopLeft"},        {TextAlignment::Top, "Top"},
        {TextAlignment::TopRight, "TopRight"},      {TextAlignment::Left, "Left"},
        {TextAlignment::Center, "Center"},          {TextAlignment::Right, "Right"},
        {TextAlignment::BottomLeft, "BottomLeft"},  {TextAlignment::Bottom, "Bottom"},
        {TextAlignment::BottomRight, "BottomRight"}};
};

class Text : public Graphic {
public:
    // A plain count used as the default limit, with no special handling here.
    static constexpr int kAllCharacters = 99999;

    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
    bool richText = true;
    int maxVisibleCharacters = kAllCharacters;

    // Labels start out transparent to pointers, so a press on a caption reaches the graphic
    // beneath it, such as a button's image.
    Text() { raycastTarget = false; }

    // maxVisibleCharacters is not among the visited fields, so it stays a run-time setting.
    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("text", _text);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("richText", richText);
    }

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // The text as shown, tags removed.
    std::string ShownText() const { return richText ? RichText::Strip(_text) : _text; }
    // Counts what is left after the tags are removed: "<b>Hi</b>" gives 2 with richText on and 9
    // with it off.
    int CharacterCount() const { return RichText::CharacterCount(ShownText()); }
    std::vector<TextRun> Runs() const;

private:
    std::string _text;
};

} // namespace Host
