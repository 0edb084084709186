// The level label of the level flow's screens.
#pragma once

#include "core/utils/CompositeFormat.h"
#include "host/log/Log.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Text.h"

#include <string>

namespace Kestrine {

// Shows the format with the finished levels; without parameters the label
// keeps the template's text.
template <class P>
void ShowLevelLabel(const Host::ComponentHandle<Host::Text>& field, const std::string& format, const P* parameters,
                    const char* window) {
    if (!parameters) {
        Host::Log::Error(std::string(window) + ": shown without its parameters");
        return;
    }
    if (Host::Text* text = field.Get()) text->SetText(CompositeFormat(format, {parameters->FinishedLevelsCount}));
}

} // namespace Kestrine
