// Moves or stretches its rectangle by what a SafeAreaFitter leaves out, so a
// background or bar reaches under the cut-out while the fitted content
// stays inside. Every refresh starts from the layout recorded at the first.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/ui/RectTransform.h"
#include "ui/SafeAreaFitter.h"

#include <cstdint>

namespace Kestrine {

enum class SafeAreaCompensationMode : uint8_t { None = 0, Top = 1, Bottom = 2 };

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::SafeAreaCompensationMode> {
    static constexpr Host::EnumName<Kestrine::SafeAreaCompensationMode> Values[] = {
        {Kestrine::SafeAreaCompensationMode::None, "None"},
        {Kestrine::SafeAreaCompensationMode::Top, "Top"},
        {Kestrine::SafeAreaCompensationMode::Bottom, "Bottom"}};
};

namespace Kestrine {

class SafeAreaCompensator : public Host::Behaviour {
public:
    Host::ComponentHandle<SafeAreaFitter> safeAreaFitter;
    SafeAreaCompensationMode compensationMode = SafeAreaCompensationMode::Top;
    bool isInitialized = false;
    Host::Vector2 initOffsetMax{0.0f};
    Host::Vector2 initAnchoredPosition{0.0f};

    template <class V>
    void Fields(V& v) {
        v("safeAreaFitter", safeAreaFitter);
        v("compensationMode", compensationMode);
    }

    SafeAreaCompensator() = default;
    SafeAreaCompensator(const SafeAreaCompensator& other)
        : Host::Behaviour(other), safeAreaFitter(other.safeAreaFitter), compensationMode(other.compensationMode) {}

    Host::RectTransform& RectTransform();
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

private:
    Host::ComponentHandle<Host::RectTransform> rectTransform;
    Host::Vector2 _initSizeDelta{0.0f};
    Host::ComponentHandle<SafeAreaFitter> _subscribedFitter;
    int _subscription = 0;
};

} // namespace Kestrine
