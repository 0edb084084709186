// Small behaviours through which content attaches sound to scene objects.
// Each posts on its own object (the emitter) and checks that a reference is
// valid before using it; an event reference of EVENT_EMPTY plays nothing.
#pragma once

#include "host/audio/AudioReferences.h"
#include "host/scene/Behaviour.h"
#include "host/ui/PointerEvents.h"

#include <string>
#include <vector>

namespace Host {
class Audio;
}

namespace Kestrine {

// The scene's audio, or nullptr (no sound is made then).
Host::Audio* SceneAudio(const Host::Behaviour& behaviour);

// A trigger volume that switches the ambience state when an object on the
// ambience layer (12) enters or leaves it.
class AmbienceTrigger : public Host::Behaviour {
public:
    static constexpr int kAmbienceLayer = 12;
    Host::StateReference stateOnEnter;
    Host::StateReference stateOnExit;

    template <class V>
    void Fields(V& v) {
        v("stateOnEnter", stateOnEnter);
        v("stateOnExit", stateOnExit);
    }
    void OnTriggerEnter(Host::ColliderId other) override;
    void OnTriggerExit(Host::ColliderId other) override;

private:
    void Apply(Host::ColliderId other, const Host::StateReference& state);
};

// Makes its object the listener (the camera).
class AudioListenerInitializer : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}
    void Awake() override;
};

// The level's starting states: main view, player outside, city ambience.
class SoundLevelInitializer : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}
    void Start() override;
};

// Registers its object as an emitter while it exists.
class RegisterSoundObject : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}
    void Awake() override;
    void OnDestroy() override;
};

struct AnimationSoundEvent {
    std::string Name;
    Host::EventReference Event;
    template <class V>
    void Fields(V& v) {
        v("Name", Name);
        v("Event", Event);
    }
};

// Plays the first entry named like an animation event's clip ("PlayClip").
class SoundOnAnimation : public Host::Behaviour {
public:
    std::vector<AnimationSoundEvent> animationEvents;
    template <class V>
    void Fields(V& v) {
        v("animationEvents", animationEvents);
    }
    void PlayClip(const std::string& clipName);
    bool OnMessage(std::string_view name, const std::any& argument) override;
};

class SoundOnClick : public Host::Behaviour, public Host::IPointerDownHandler, public Host::IPointerUpHandler {
public:
    Host::EventReference onPointerDownSound;
    Host::EventReference onPointerUpSound;
    template <class V>
    void Fields(V& v) {
        v("onPointerDownSound", onPointerDownSound);
        v("onPointerUpSound", onPointerUpSound);
    }
    void OnPointerDown(const Host::PointerEventData& data) override;
    void OnPointerUp(const Host::PointerEventData& data) override;
};

// A cutscene's sound state while it is enabled; the main view, city
// ambience and outside location come back when it ends.
class SoundOnCutscene : public Host::Behaviour {
public:
    Host::StateReference playerLocationState;
    Host::StateReference ambLocationState;
    Host::EventReference ambSoundEvent;
    template <class V>
    void Fields(V& v) {
        v("playerLocationState", playerLocationState);
        v("ambLocationState", ambLocationState);
        v("ambSoundEvent", ambSoundEvent);
    }
    void OnEnable() override;
    void OnDisable() override;
};

class SoundOnEnableDisable : public Host::Behaviour {
public:
    Host::EventReference soundOnEnable;
    Host::EventReference soundOnDisable;
    template <class V>
    void Fields(V& v) {
        v("soundOnEnable", soundOnEnable);
        v("soundOnDisable", soundOnDisable);
    }
    void OnEnable() override;
    void OnDisable() override;
};

class WindowSound : public Host::Behaviour {
public:
    Host::EventReference eventOnWindowEnable;
    Host::EventReference eventOnWindowDisable;
    Host::StateReference stateOnWindowEnable;
    Host::StateReference stateOnWindowDisable;
    template <class V>
    void Fields(V& v) {
        v("eventOnWindowEnable", eventOnWindowEnable);
        v("eventOnWindowDisable", eventOnWindowDisable);
        v("stateOnWindowEnable", stateOnWindowEnable);
        v("stateOnWindowDisable", stateOnWindowDisable);
    }
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Kestrine
