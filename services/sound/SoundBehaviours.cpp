/*
 * Turns scene callbacks (wake-up, enabling, triggers, pointer presses, messages) into calls on the
 * scene's audio. Events and states go through the local helpers, which drop unset references and
 * do nothing when the scene has no audio. The audio is looked up at each call, so no behaviour
 * holds a pointer to it that could go stale. Events carry the behaviour's own object as emitter,
 * but a state change names no object, so behaviours that set the same group overwrite each other.
 */
#include "services/sound/SoundBehaviours.h"

#include "host/anim/AnimatorController.h"
#include "host/audio/Audio.h"
#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"
#include "services/sound/SoundIds.h"

namespace Kestrine {

namespace {

// Filters only invalid references; EVENT_EMPTY is sent on like other ids unless the caller uses
// PostUnlessEmpty.
void Post(const Host::Behaviour& behaviour, const Host::EventReference& event) {
    if (!event.IsValid()) return;
    if (Host::Audio* audio = SceneAudio(behaviour)) audio->PostEvent(event.id, behaviour.Object().Handle());
}

// Set, valid and not the empty event.
void PostUnlessEmpty(const Host::Behaviour& behaviour, const Host::EventReference& event) {
    if (event.id != SoundEventIds::EVENT_EMPTY) Post(behaviour, event);
}

// An id of 0 counts as unset and leaves the current state alone. AmbienceTrigger relies on this,
// since it passes its reference's id without testing IsValid first.
void SetState(const Host::Behaviour& behaviour, uint32_t group, uint32_t state) {
    if (group == 0 || state == 0) return;
    if (Host::Audio* audio = SceneAudio(behaviour)) audio->SetState(group, state);
}

} // namespace

Host::Audio* SceneAudio(const Host::Behaviour& behaviour) { return Host::Audio::Find(behaviour.GetScene()); }

void AmbienceTrigger::Apply(Host::ColliderId other, const Host::StateReference& state) {
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    // The result is null without physics or when the collider has no object; both end the call
    // before Layer() is read.
    Host::SceneObject* object = physics ? physics->GetColliderObject(other) : nullptr;
    if (!object || object->Layer() != kAmbienceLayer) return;
    // Always the ambience group, whatever group the reference names.
    SetState(*this, SoundStateIds::ST_AMBIENCE_LOCATION::GROUP, state.id);
}

void AmbienceTrigger::OnTriggerEnter(Host::ColliderId other) { Apply(other, stateOnEnter); }
void AmbienceTrigger::OnTriggerExit(Host::ColliderId other) { Apply(other, stateOnExit); }

void AudioListenerInitializer::Awake() {
    if (Host::Audio* audio = SceneAudio(*this)) audio->AddListener(Object().Handle());
}

void SoundLevelInitializer::Start() {
    using S = SoundStateIds;
    SetState(*this, S::ST_GAME_VIEW::GROUP, S::ST_GAME_VIEW::STATE::GAME_VIEW_MAIN);
    SetState(*this, S::ST_PLAYER_LOCATION::GROUP, S::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_OUTSIDE);
    SetState(*this, S::ST_AMBIENCE_LOCATION::GROUP, S::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_CITY);
}

void RegisterSoundObject::Awake() {
    if (Host::Audio* audio = SceneAudio(*this)) audio->RegisterEmitter(Object().Handle());
}

void RegisterSoundObject::OnDestroy() {
    if (Host::Audio* audio = SceneAudio(*this)) audio->UnregisterEmitter(Object().Handle());
}

void SoundOnAnimation::PlayClip(const std::string& clipName) {
    for (const AnimationSoundEvent& entry : animationEvents) {
        // The first exact, case-sensitive match ends the search even if its event is invalid, so a
        // later entry with the same name is never reached.
        if (entry.Name != clipName) continue;
        Post(*this, entry.Event);
        return;
    }
}

bool SoundOnAnimation::OnMessage(std::string_view name, const std::any& argument) {
    if (name != "PlayClip") return false;
    // The pointer form of any_cast yields null on a type mismatch instead of throwing. The stored
    // type must match exactly: a const char* or string_view plays nothing.
    if (const auto* event = std::any_cast<Host::AnimationEvent>(&argument))
        PlayClip(event->stringParameter);
    else if (const auto* clip = std::any_cast<std::string>(&argument))
        PlayClip(*clip);
    // Reached for every "PlayClip" message, whether or not a sound was found.
    return true;
}

void SoundOnClick::OnPointerDown(const Host::PointerEventData&) { Post(*this, onPointerDownSound); }
void SoundOnClick::OnPointerUp(const Host::PointerEventData&) { Post(*this, onPointerUpSound); }

void SoundOnCutscene::OnEnable() {
    using S = SoundStateIds;
    SetState(*this, S::ST_GAME_VIEW::GROUP, S::ST_GAME_VIEW::STATE::GAME_VIEW_CUTSCENE);
    if (playerLocationState.IsValid()) SetState(*this, playerLocationState.groupId, playerLocationState.id);
    if (ambLocationState.IsValid()) SetState(*this, ambLocationState.groupId, ambLocationState.id);
    // Posted last, once the view and location states have been set.
    PostUnlessEmpty(*this, ambSoundEvent);
}

// Goes back to fixed states, not to those in force before OnEnable: a player location of
// PLAYER_LOCATION_CAR before the cutscene becomes PLAYER_LOCATION_OUTSIDE after it.
void SoundOnCutscene::OnDisable() {
    using S = SoundStateIds;
    SetState(*this, S::ST_GAME_VIEW::GROUP, S::ST_GAME_VIEW::STATE::GAME_VIEW_MAIN);
    SetState(*this, S::ST_AMBIENCE_LOCATION::GROUP, S::ST_AMBIENCE_LOCATION::STATE::AMBIENCE_LOCATION_CITY);
    SetState(*this, S::ST_PLAYER_LOCATION::GROUP, S::ST_PLAYER_LOCATION::STATE::PLAYER_LOCATION_OUTSIDE);
    // Uses the same handle the ambience event was posted on.
    if (Host::Audio* audio = SceneAudio(*this)) audio->StopAll(Object().Handle());
}

void SoundOnEnableDisable::OnEnable() { PostUnlessEmpty(*this, soundOnEnable); }
void SoundOnEnableDisable::OnDisable() { PostUnlessEmpty(*this, soundOnDisable); }

void WindowSound::OnEnable() {
    Post(*this, eventOnWindowEnable);
    if (stateOnWindowEnable.IsValid()) SetState(*this, stateOnWindowEnable.groupId, stateOnWindowEnable.id);
}

// Disabling does not undo the state set on enabling; it changes only if stateOnWindowDisable is
// set.
void WindowSound::OnDisable() {
    Post(*this, eventOnWindowDisable);
    if (stateOnWindowDisable.IsValid()) SetState(*this, stateOnWindowDisable.groupId, stateOnWindowDisable.id);
}

} // namespace Kestrine
