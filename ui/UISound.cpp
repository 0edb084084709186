/*
 * Forwards an event name to the audio found for the behaviour's scene, passing the behaviour's
 * object as the emitter.
 */
#include "ui/UISound.h"

#include "host/audio/Audio.h"
#include "host/scene/Behaviour.h"
#include "host/scene/SceneObject.h"

namespace Kestrine::UISound {

void Post(const Host::Behaviour& on, std::string_view eventName) {
    if (Host::Audio* audio = Host::Audio::Find(on.GetScene())) audio->PostEvent(eventName, on.Object().Handle());
}

} // namespace Kestrine::UISound
