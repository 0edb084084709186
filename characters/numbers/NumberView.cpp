#include "characters/numbers/NumberView.h"

#include <charconv>
#include <cmath>

namespace Kestrine {

std::string NumberView::FormatNumber(float number) {
    if (std::isfinite(number) && std::nearbyint(number) == number && std::fabs(number) < 1e15f)
        return std::to_string(static_cast<long long>(number));
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), number).ptr;
    return std::string(buffer, end);
}

// Every {0} becomes the shown text; doubled braces are literal ones.
std::string NumberView::Compose(std::string_view format, std::string_view shown) {
    if (format.empty()) return std::string(shown);
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 3, "{0}") == 0) {
            out += shown;
            i += 2;
        } else if ((format.compare(i, 2, "{{") == 0) || (format.compare(i, 2, "}}") == 0)) {
            out += format[i];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void NumberView::UpdateUi(float number) { UpdateUi(FormatNumber(number)); }

void NumberView::UpdateUi(std::string_view shown) {
    if (Host::Text* label = text.Get()) label->SetText(Compose(format, shown));
}

} // namespace Kestrine
