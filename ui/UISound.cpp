#include "ui/UISound.h"

#include "host/scene/Behaviour.h"

namespace Kestrine::UISound {

void Post(const Host::Behaviour&, std::string_view) {}

} // namespace Kestrine::UISound
