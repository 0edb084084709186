/*
 * Keeps a process-wide map from scene to Audio, which Attach fills, Find reads and the destructor
 * clears of its entry. The engine callbacks hold a shared cell with the Audio's address rather
 * than the address itself. The destructor nulls that cell, so callbacks that fire later do
 * nothing.
 */
#include "host/audio/Audio.h"

#include "host/scene/Engine.h"

#include <stdexcept>
#include <unordered_map>

namespace Host {
namespace {

std::unordered_map<const Scene*, Audio*>& Bound() {
    static std::unordered_map<const Scene*, Audio*> bound;
    return bound;
}

} // namespace

Audio::Audio() : _self(std::make_shared<Audio*>(this)) {}

// The engine may outlive this: its stage and summary look through _self.
Audio::~Audio() {
    *_self = nullptr;
    if (_scene) Bound().erase(_scene);
}

Audio* Audio::Find(const Scene& scene) {
    auto it = Bound().find(&scene);
    return it == Bound().end() ? nullptr : it->second;
}

void Audio::Attach(Engine& engine) {
    Scene* scene = &engine.GetScene();
    // Both checks come before any write, so a refused call changes nothing.
    if (_scene) throw std::logic_error("Audio: already attached");
    if (Bound().count(scene)) throw std::logic_error("Audio: the scene already has audio");
    Bound()[scene] = this;
    _scene = scene;
    std::shared_ptr<Audio*> self = _self;
    engine.AddStage(FramePhase::Render, "audio", [self](Engine& e) {
        if (*self) (*self)->Update(e.GetTime().UnscaledDeltaTime());
    });
    engine.AddSummaryProvider([self](std::vector<std::string>& lines) {
        if (!*self) return;
        std::string line = (*self)->SummaryLine();
        if (!line.empty()) lines.push_back(std::move(line));
    });
}

} // namespace Host
