// The label of a floating number: shows a value, wrapped in `format` when
// the template sets one ({0} stands for the value).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/ui/Text.h"

#include <string>
#include <string_view>

namespace Kestrine {

class NumberView : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Text> text;
    std::string format;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("format", format);
    }

    // An integral value shows no decimals; others their shortest exact form.
    void UpdateUi(float number);
    void UpdateUi(std::string_view shown);

    static std::string FormatNumber(float number);
    static std::string Compose(std::string_view format, std::string_view shown);
};

} // namespace Kestrine
