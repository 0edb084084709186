/*
 * Turns a number into text, wraps it in the template's format and sets it on the label, if there
 * is one.
 */
#include "characters/numbers/NumberView.h"

#include "core/utils/CompositeFormat.h"

#include <charconv>
#include <cmath>

namespace Kestrine {

std::string NumberView::FormatNumber(float number) {
    // Below 1e15 a whole value fits long long, so the cast is exact: 3.0 gives "3". Others,
    // infinities and NaN included, go to to_chars: 2.5 gives "2.5".
    if (std::isfinite(number) && std::nearbyint(number) == number && std::fabs(number) < 1e15f)
        return std::to_string(static_cast<long long>(number));
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    return std::string(buffer, end);
}

// The designer's format with the shown text as its argument 0.
std::string NumberView::Compose(std::string_view format, std::string_view shown) {
    if (format.empty()) return std::string(shown);
    return CompositeFormat(format, {shown});
}

void NumberView::UpdateUi(float number) { UpdateUi(FormatNumber(number)); }

void NumberView::UpdateUi(std::string_view shown) {
    if (Host::Text* label = text.Get()) label->SetText(Compose(format, shown));
}

} // namespace Kestrine
