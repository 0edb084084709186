/*
 * Runs the state machine of each controller layer over one shared list of parameter values and
 * turns the result into bone poses and a root movement. Build makes the per-layer state and ends
 * in BuildRig, which binds the clips' bones to one flat rig. Update takes at most one transition
 * per layer, moves time on, fires events and gathers root motion, then calls Evaluate once for the
 * pose. Both steps work on _leaves, a scratch list of weighted clips: Leaves must fill a range of
 * it before StateLength, StateRoot or Accumulate read that range, and the next layer overwrites
 * it.
 */
#include "host/anim/AnimatorGraph.h"

#include "host/log/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Host {

AnimatorGraph::AnimatorGraph(std::shared_ptr<const AnimatorController> controller,
                             const StateMachineBehaviourRegistry* behaviours)
    : _controller(std::move(controller)), _registry(behaviours) {
    Build();
}

AnimatorGraph::AnimatorGraph(const AnimatorGraph& other) { *this = other; }

// Layers hold their behaviours by unique_ptr, so they are made anew by Build instead of copied.
// Weights given through SetLayerWeight therefore fall back to the controller's, and the event sink
// of the target stays as it was.
AnimatorGraph& AnimatorGraph::operator=(const AnimatorGraph& other) {
    if (this == &other) return *this;
    _controller = other._controller;
    _registry = other._registry;
    // The clips have to be in place before Build, because Build ends by binding their bones.
    _clips = other._clips;
    speed = other.speed;
    Build();
    // Comes after Build, which has just reset the values to the defaults. The indexes match
    // because both graphs now share one controller.
    _values = other._values;
    return *this;
}

// Default states are set directly and not through Enter, so no OnStateEnter runs for them here.
void AnimatorGraph::Build() {
    _values.clear();
    _layers.clear();
    _deltaPosition = Vector3(0.0f);
    if (!_controller) return;
    for (const auto& parameter : _controller->parameters) {
        Value value;
        value.f = parameter.defaultFloat;
        value.i = parameter.defaultInt;
        // A trigger starts unset whatever default the controller gives it.
        value.b = parameter.type == AnimatorParameterType::Trigger ? false : parameter.defaultBool;
        // Blend trees, layer weights and root motion read only the float field, so an int is
        // mirrored there to be usable by them.
        if (parameter.type == AnimatorParameterType::Int) value.f = static_cast<float>(value.i);
        _values.push_back(value);
    }
    for (const auto& layerDef : _controller->layers) {
        Layer layer;
        layer.state = layerDef.defaultState;
        for (const auto& state : layerDef.states) {
            // A state without behaviours still gets an empty list, which keeps the lists indexable
            // by state number.
            std::vector<std::unique_ptr<StateMachineBehaviour>> made;
            for (const auto& def : state.behaviours) {
                // A type the registry cannot make is left out of the list and the state works
                // without it; the warning comes once per type.
                auto behaviour = _registry ? _registry->Create(def.type, def.fields) : nullptr;
                if (behaviour)
                    made.push_back(std::move(behaviour));
                else if (_warned.insert("behaviour " + def.type).second)
                    Log::Warning("Animator: no state behaviour \"" + def.type + "\" (state " + state.name + ")");
            }
            layer.behaviours.push_back(std::move(made));
        }
        layer.weight = layerDef.weight;
        _layers.push_back(std::move(layer));
    }
    // Has to follow the layer loop, since it fills a bone mask in each layer.
    BuildRig();
}

void AnimatorGraph::SetClips(std::vector<std::shared_ptr<const AnimationClip>> clips) {
    _clips = std::move(clips);
    BuildRig();
}

// Gives nullptr for an index out of range as well as for a clip that did not load, so callers need
// only one check.
const AnimationClip* AnimatorGraph::Clip(int index) const {
    return index >= 0 && index < static_cast<int>(_clips.size()) ? _clips[static_cast<size_t>(index)].get() : nullptr;
}

// Merges the clips' bone names into one list in the order they are first met. If one clip keys
// Hips and Spine and the next Spine and Arm, the rig is Hips, Spine, Arm and the second clip's map
// is 1, 2. Poses go back to zero position and identity rotation until the next Evaluate.
void AnimatorGraph::BuildRig() {
    _bones.clear();
    _clipBones.clear();
    size_t most = 1;
    if (_controller) {
        // Pads with nullptr or cuts, so that a clip index from the controller is also an index
        // into _clips and _clipBones.
        _clips.resize(_controller->clips.size());
        for (const auto& layer : _controller->layers)
            for (const auto& state : layer.states)
                most = std::max(most, static_cast<size_t>(std::max(state.leafCount, 1)));
    }
    for (const auto& clip : _clips) {
        std::vector<int> map;
        if (clip)
            for (const ClipBone& bone : clip->bones) {
                auto it = std::find(_bones.begin(), _bones.end(), bone.bone);
                if (it == _bones.end()) it = _bones.insert(_bones.end(), bone.bone);
                map.push_back(static_cast<int>(it - _bones.begin()));
            }
        // A clip that did not load gets an empty map, to keep the maps in step with the clips.
        _clipBones.push_back(std::move(map));
    }
    const size_t n = _bones.size();
    _pose.assign(n, BonePose{});
    _posed.assign(n, 0);
    _sumPosition.assign(n, Vector3(0.0f));
    _sumRotation.assign(n, Vector4(0.0f));
    _sumWeight.assign(n, 0.0f);
    _leaves.clear();
    // This capacity is also a hard limit: Leaves and LeavesOf drop a clip when the list is full,
    // so it never reallocates during an update.
    _leaves.reserve(most * 2); // a state and the one fading out
    _visitLeaves.clear();
    _visitLeaves.reserve(most * 2);
    if (!_controller) return;
    for (size_t l = 0; l < _layers.size(); ++l) {
        const auto& mask = _controller->layers[l].mask;
        // With no mask the layer owns the whole rig; otherwise it starts with nothing and the loop
        // below switches on the bones named.
        _layers[l].mask.assign(n, mask.empty() ? 1 : 0);
        for (size_t b = 0; b < n; ++b)
            if (std::find(mask.begin(), mask.end(), _bones[b]) != mask.end()) _layers[l].mask[b] = 1;
    }
}

int AnimatorGraph::Parameter(std::string_view name) const {
    const int index = _controller ? _controller->FindParameter(name) : -1;
    if (index < 0 && _warned.insert(std::string(name)).second)
        Log::Warning("Animator: parameter \"" + std::string(name) + "\" does not exist");
    return index;
}

bool AnimatorGraph::HasParameter(std::string_view name) const {
    return _controller && _controller->FindParameter(name) >= 0;
}

void AnimatorGraph::SetFloat(std::string_view name, float value) {
    // Infinity and NaN are stored as 0. A NaN would fail the comparisons in a 1D blend tree and
    // leave it with no clip to play.
    if (int i = Parameter(name); i >= 0) _values[static_cast<size_t>(i)].f = std::isfinite(value) ? value : 0.0f;
}
float AnimatorGraph::GetFloat(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 ? _values[static_cast<size_t>(i)].f : 0.0f;
}
void AnimatorGraph::SetInteger(std::string_view name, int value) {
    // Both fields are written so that readers of the float see the same number.
    if (int i = Parameter(name); i >= 0) {
        _values[static_cast<size_t>(i)].i = value;
        _values[static_cast<size_t>(i)].f = static_cast<float>(value);
    }
}
int AnimatorGraph::GetInteger(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 ? _values[static_cast<size_t>(i)].i : 0;
}
void AnimatorGraph::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name); i >= 0) _values[static_cast<size_t>(i)].b = value;
}
bool AnimatorGraph::GetBool(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 && _values[static_cast<size_t>(i)].b;
}
// A trigger is a bool that stays set until a transition with a condition on it fires in Update, or
// until it is reset.
void AnimatorGraph::SetTrigger(std::string_view name) { SetBool(name, true); }
void AnimatorGraph::ResetTrigger(std::string_view name) { SetBool(name, false); }

// The condition's parameter must be a valid index; it is not checked here, and neither is its type
// against the mode.
bool AnimatorGraph::Holds(const AnimatorCondition& condition) const {
    const Value& value = _values[static_cast<size_t>(condition.parameter)];
    const auto type = _controller->parameters[static_cast<size_t>(condition.parameter)].type;
    const float number = type == AnimatorParameterType::Int ? static_cast<float>(value.i) : value.f;
    switch (condition.mode) {
    case AnimatorConditionMode::If:
        return value.b;
    case AnimatorConditionMode::IfNot:
        return !value.b;
    case AnimatorConditionMode::Greater:
        return number > condition.threshold;
    case AnimatorConditionMode::Less:
        return number < condition.threshold;
    case AnimatorConditionMode::Equals:
        // The threshold is a float in the data, so it is rounded to the nearest int, halves away
        // from zero: 2.6 compares as 3.
        return value.i == static_cast<int>(std::lround(condition.threshold));
    case AnimatorConditionMode::NotEqual:
        return value.i != static_cast<int>(std::lround(condition.threshold));
    }
    return false;
}

AnimatorStateInfo AnimatorGraph::Info(int layerIndex) const {
    AnimatorStateInfo info;
    const Layer& layer = _layers[static_cast<size_t>(layerIndex)];
    const AnimatorStateDef& state =
        _controller->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(layer.state)];
    info.name = state.name;
    info.normalizedTime = layer.time;
    info.length = state.length;
    info.speed = state.speed;
    // std::hash only promises equal results within one run of the program, so this value must not
    // be saved or sent. It covers the state name alone, not the layer.
    info.fullPathHash = static_cast<int>(std::hash<std::string>()(state.name));
    return info;
}

AnimatorStateInfo AnimatorGraph::GetCurrentStateInfo(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return {};
    return Info(layer);
}

int AnimatorGraph::CurrentState(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return -1;
    return _layers[static_cast<size_t>(layer)].state;
}

float AnimatorGraph::CurrentNormalizedTime(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return 0.0f;
    return _layers[static_cast<size_t>(layer)].time;
}

// Exit callbacks run while the old state is still current, enter callbacks once the new one is.
// Entering the state already playing restarts it and runs both.
void AnimatorGraph::Enter(int layerIndex, int state, float normalizedTime) {
    Layer& layer = _layers[static_cast<size_t>(layerIndex)];
    const AnimatorStateInfo leaving = Info(layerIndex);
    for (auto& behaviour : layer.behaviours[static_cast<size_t>(layer.state)])
        behaviour->OnStateExit(*this, leaving, layerIndex);
    layer.state = state;
    layer.time = normalizedTime;
    // Ends a running fade at once. Update sets up its own fade after this call for that reason; a
    // state entered by Play is shown in full immediately.
    layer.fromState = -1;
    const AnimatorStateInfo entering = Info(layerIndex);
    for (auto& behaviour : layer.behaviours[static_cast<size_t>(state)])
        behaviour->OnStateEnter(*this, entering, layerIndex);
}

bool AnimatorGraph::Play(std::string_view state, int layer, float normalizedTime) {
    if (!_controller || layer < 0 || layer >= LayerCount()) {
        Log::Warning("Animator: Play(" + std::string(state) + ") on a layer that does not exist");
        return false;
    }
    const int index = _controller->layers[static_cast<size_t>(layer)].FindState(state);
    if (index < 0) {
        Log::Warning("Animator: Play: no state \"" + std::string(state) + "\"");
        return false;
    }
    // Negative or non-finite times become 0, while times above 1 are kept: 2.25 is a quarter into
    // the third cycle.
    Enter(layer, index, std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f);
    return true;
}

void AnimatorGraph::FireEvents(const std::vector<AnimationEvent>& events, bool loop, float from, float to) {
    // A state that stands still or runs backwards fires nothing.
    if (!_events || events.empty() || to <= from) return;
    // Every event time t + k (whole cycles) in (from, to]; at the very
    // start (from == 0) an event at 0 fires too.
    const float firstCycle = std::floor(from);
    // The range leaves out its start and includes its end, so consecutive updates never fire the
    // same moment twice. Looping from 0.9 to 1.2, an event at 0.1 is tested at 0.1, which is
    // already past, and at 1.1, which fires.
    for (float cycle = firstCycle; cycle <= std::floor(to); cycle += 1.0f) {
        for (const AnimationEvent& event : events) {
            const float at = cycle + event.time;
            const bool started = at > from || (from == 0.0f && at == 0.0f);
            if (started && at <= to) _events(event);
        }
        if (!loop) break;
    }
}

// Walks down the tree multiplying weights: a clip at 0.25 inside a subtree at 0.5 ends up as a
// leaf of 0.125. A clip used in two places gives two leaves.
void AnimatorGraph::LeavesOf(const AnimatorStateDef& state, int node, float weight) {
    const BlendNodeDef& def = state.blend[static_cast<size_t>(node)];
    if (def.type == BlendNodeDef::Type::Clip) {
        if (_leaves.size() < _leaves.capacity()) _leaves.push_back({def.clip, weight});
        return;
    }
    const size_t n = def.children.size();
    auto child = [&](size_t i, float w) {
        // Branches without weight are not visited, so they take no room in _leaves.
        if (w > 0.0f) LeavesOf(state, def.children[i], weight * w);
    };
    const float x = _values[static_cast<size_t>(def.parameterX)].f;
    if (def.type == BlendNodeDef::Type::Simple1D) {
        // These two checks leave x strictly between the first and last threshold, which is what
        // stops the search below inside the list. It relies on thresholds in ascending order.
        if (x <= def.at.front().x) return child(0, 1.0f);
        if (x >= def.at.back().x) return child(n - 1, 1.0f);
        size_t i = 1;
        while (def.at[i].x < x) ++i;
        // The divisor is above 0 because the lower threshold is below x and the upper one is not.
        // With thresholds 0, 2, 5 and x at 3, u is 1/3: the child at 2 gets 2/3 and the one at 5
        // gets 1/3.
        const float u = (x - def.at[i - 1].x) / (def.at[i].x - def.at[i - 1].x);
        child(i - 1, 1.0f - u);
        child(i, u);
        return;
    }
    // Gradient bands: a child weighs by how far the point has not yet
    // crossed towards any other child, then the weights are normalised.
    const Vector2 p(x, _values[static_cast<size_t>(def.parameterY)].f);
    // Kept on the stack so that blending allocates nothing; it has room for 64 children.
    std::array<float, 64> weights{};
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float w = 1.0f;
        for (size_t j = 0; j < n && w > 0.0f; ++j) {
            if (j == i) continue;
            const Vector2 edge = def.at[j] - def.at[i];
            const float length2 = glm::dot(edge, edge);
            // Two children at one position have no direction between them, and dividing by that
            // length would give NaN.
            if (length2 <= 0.0f) continue;
            // The dot product over the squared length is how far the point has gone from child i
            // to child j, 0 to 1. For children at (0, 0) and (0, 5) and a point at (0, 2), the
            // first keeps 1 - 10/25 = 0.6 and the second 1 - 15/25 = 0.4.
            w = std::min(w, std::clamp(1.0f - glm::dot(p - def.at[i], edge) / length2, 0.0f, 1.0f));
        }
        weights[i] = w;
        total += w;
    }
    // If no child has any weight they share equally, which avoids a division by 0.
    for (size_t i = 0; i < n; ++i) child(i, total > 0.0f ? weights[i] / total : 1.0f / static_cast<float>(n));
}

// Leaves before `first` are kept and the rest replaced, so a fading state can be put behind the
// current one. `first` must not be beyond the present size. A state with no clip returns `first`,
// an empty range.
size_t AnimatorGraph::Leaves(const AnimatorStateDef& state, size_t first) {
    _leaves.resize(first);
    if (!state.blend.empty())
        LeavesOf(state, 0, 1.0f);
    else if (state.clipIndex >= 0 && _leaves.size() < _leaves.capacity())
        _leaves.push_back({state.clipIndex, 1.0f});
    return _leaves.size();
}

// Clips of 1 s at weight 0.25 and 2 s at 0.75 give a cycle of 1.75 s. A clip that did not load
// counts with the state's own length, which also stands in when there are no leaves.
float AnimatorGraph::StateLength(const AnimatorStateDef& state, size_t first, size_t end) const {
    if (!state.lengthFromClips) return state.length;
    float length = 0.0f, weight = 0.0f;
    for (size_t i = first; i < end; ++i) {
        const AnimationClip* clip = Clip(_leaves[i].clip);
        length += _leaves[i].weight * (clip ? clip->length : state.length);
        weight += _leaves[i].weight;
    }
    return weight > 0.0f && length > 0.0f ? length / weight : state.length;
}

// One clip with root motion is enough to switch the procedural movement off for the whole state.
// Clips without it then add nothing, so a walk at weight 0.5 beside such an idle moves the body
// half as far.
Vector3 AnimatorGraph::StateRoot(const AnimatorStateDef& state, size_t first, size_t end, float from, float to,
                                 float dt) const {
    if (!state.rootMotion) return Vector3(0.0f);
    bool clipRoot = false;
    Vector3 delta(0.0f);
    for (size_t i = first; i < end; ++i)
        if (const AnimationClip* clip = Clip(_leaves[i].clip); clip && clip->HasRootMotion()) {
            clipRoot = true;
            delta += _leaves[i].weight * clip->RootDelta(from, to);
        }
    return clipRoot ? delta : RootVelocity() * dt;
}

// The current state's part of the fade: 0.1 s into a fade of 0.4 s it is 0.25, and the old state
// has the other 0.75. Without a fade it is 1.
float AnimatorGraph::FadeShare(const Layer& layer) const {
    if (layer.fromState < 0 || layer.fadeDuration <= 0.0f) return 1.0f;
    return std::clamp(layer.fadeElapsed / layer.fadeDuration, 0.0f, 1.0f);
}

namespace {

// A bone's pose between its keys for blending: the rotation normalised
// linearly, which the blend of the clips does anyway.
void SampleForBlend(const std::vector<ClipKey>& keys, float t, Vector3& position, Quaternion& rotation) {
    // Becomes the index of the first key later than t. The list must hold at least one key, as
    // front() and back() are read below.
    size_t next = 0;
    while (next < keys.size() && keys[next].time <= t) ++next;
    // Before the first key and from the last one on, the nearest key is held.
    if (next == 0 || next == keys.size()) {
        const ClipKey& held = next == 0 ? keys.front() : keys.back();
        position = held.position;
        rotation = held.rotation;
        return;
    }
    const ClipKey& a = keys[next - 1];
    const ClipKey& b = keys[next];
    const float u = (t - a.time) / (b.time - a.time);
    position = glm::mix(a.position, b.position, u);
    // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
    // the shorter way round.
    const Quaternion to = glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation;
    rotation = glm::normalize(a.rotation * (1.0f - u) + to * u);
}

} // namespace

// Only adds to the sums, so that the current and the fading state can be summed one after the
// other; Evaluate clears them for each layer.
void AnimatorGraph::Accumulate(size_t first, size_t end, float normalizedTime, float share,
                               const std::vector<uint8_t>& mask) {
    for (size_t i = first; i < end; ++i) {
        const AnimationClip* clip = Clip(_leaves[i].clip);
        const float w = _leaves[i].weight * share;
        if (!clip || w <= 0.0f) continue;
        const std::vector<int>& map = _clipBones[static_cast<size_t>(_leaves[i].clip)];
        // Time is shared as a fraction of a cycle and scaled by each clip's own length, which
        // keeps clips of different lengths in step: at 0.5 a 1 s clip is at 0.5 s and a 2 s clip
        // at 1 s.
        const float seconds = clip->ClipTime(normalizedTime * clip->length);
        for (size_t b = 0; b < clip->bones.size(); ++b) {
            const size_t r = static_cast<size_t>(map[b]);
            if (!mask[r]) continue; // a layer poses only its own bones
            Vector3 position;
            Quaternion rotation;
            SampleForBlend(clip->bones[b].keys, seconds, position, rotation);
            if (static_cast<int>(b) == clip->rootBone) { // the root's travel is the body's
                const Vector3 start = clip->bones[b].keys.front().position;
                // x and z are pinned to the first key, or the travel would show in the pose as
                // well as in the root motion. Height stays as keyed.
                position.x = start.x;
                position.z = start.z;
            }
            Vector4 q(rotation.x, rotation.y, rotation.z, rotation.w);
            // Opposite signs of nearly the same rotation would cancel in the sum, so each one is
            // turned to agree with what is there already.
            if (_sumWeight[r] > 0.0f && glm::dot(_sumRotation[r], q) < 0.0f) q = -q;
            _sumPosition[r] += w * position;
            _sumRotation[r] += w * q;
            // Summed per bone, since clips need not key the same bones.
            _sumWeight[r] += w;
        }
    }
}

void AnimatorGraph::Evaluate() {
    if (!_controller || _bones.empty()) return;
    const size_t n = _bones.size();
    // Only the flags are cleared. A bone that nothing poses this time keeps its last values in
    // _pose.
    std::fill(_posed.begin(), _posed.end(), uint8_t{0});
    for (int l = 0; l < LayerCount(); ++l) {
        const float layerWeight = LayerWeight(l);
        if (layerWeight <= 0.0f) continue;
        const AnimatorLayerDef& def = _controller->layers[static_cast<size_t>(l)];
        Layer& layer = _layers[static_cast<size_t>(l)];
        std::fill(_sumWeight.begin(), _sumWeight.end(), 0.0f);
        std::fill(_sumPosition.begin(), _sumPosition.end(), Vector3(0.0f));
        std::fill(_sumRotation.begin(), _sumRotation.end(), Vector4(0.0f));
        const float share = FadeShare(layer);
        const size_t end = Leaves(def.states[static_cast<size_t>(layer.state)], 0);
        Accumulate(0, end, layer.time, share, layer.mask);
        if (layer.fromState >= 0) {
            // Placed behind the current state's leaves, with the rest of the share.
            const size_t fromEnd = Leaves(def.states[static_cast<size_t>(layer.fromState)], end);
            Accumulate(end, fromEnd, layer.fromTime, 1.0f - share, layer.mask);
        }
        for (size_t r = 0; r < n; ++r) {
            // A bone this layer's clips do not key keeps what the layers below gave it.
            if (_sumWeight[r] <= 0.0f) continue;
            // Dividing by the bone's own sum means a bone keyed by just one clip of weight 0.3
            // still gets that clip's full position, not 0.3 of it.
            const Vector3 position = _sumPosition[r] / _sumWeight[r];
            const Vector4 q = glm::normalize(_sumRotation[r]);
            const Quaternion rotation = MakeQuaternion(q.x, q.y, q.z, q.w);
            BonePose& pose = _pose[r];
            // The first layer to reach a bone sets it outright even at a partial weight, because
            // there is no pose from this evaluation to mix with.
            if (!_posed[r] || layerWeight >= 1.0f) {
                pose.position = position;
                pose.rotation = rotation;
            } else {
                pose.position = glm::mix(pose.position, position, layerWeight);
                pose.rotation = Slerp(pose.rotation, rotation, layerWeight);
            }
            _posed[r] = 1;
        }
    }
}

bool AnimatorGraph::IsInTransition(int layer) const {
    return _controller && layer >= 0 && layer < LayerCount() && _layers[static_cast<size_t>(layer)].fromState >= 0;
}

// An index that names no layer weighs 0. A weight parameter takes precedence over the stored
// weight, so SetLayerWeight has no visible effect on such a layer.
float AnimatorGraph::LayerWeight(int layer) const {
    if (!_controller || layer <= 0 || layer >= LayerCount()) return layer == 0 && _controller ? 1.0f : 0.0f;
    const int parameter = _controller->layers[static_cast<size_t>(layer)].weightParameter;
    if (parameter >= 0) return std::clamp(_values[static_cast<size_t>(parameter)].f, 0.0f, 1.0f);
    return _layers[static_cast<size_t>(layer)].weight;
}

void AnimatorGraph::SetLayerWeight(int layer, float weight) {
    if (_controller && layer > 0 && layer < LayerCount() && std::isfinite(weight))
        _layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// Covers the current state only, not one fading out. The list is overwritten by the next call, so
// a visitor must not start another visit on the same graph.
size_t AnimatorGraph::PlayingLeaves(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return 0;
    // Worked out in the graph's own scratch, then moved aside, so that a
    // look changes nothing an update relies on.
    auto& self = const_cast<AnimatorGraph&>(*this); // NOLINT(cppcoreguidelines-pro-type-const-cast)
    const auto& def = _controller->layers[static_cast<size_t>(layer)];
    self._leaves.swap(_visitLeaves);
    const size_t end = self.Leaves(def.states[static_cast<size_t>(_layers[static_cast<size_t>(layer)].state)], 0);
    self._leaves.swap(_visitLeaves);
    return end;
}

void AnimatorGraph::Update(float deltaTime) {
    // Cleared ahead of the checks, so an update that is refused reports no movement instead of the
    // previous one.
    _deltaPosition = Vector3(0.0f);
    if (!_controller || !std::isfinite(deltaTime) || deltaTime < 0.0f) return;
    const float dt = deltaTime * speed;
    for (int l = 0; l < LayerCount(); ++l) {
        const AnimatorLayerDef& def = _controller->layers[static_cast<size_t>(l)];
        Layer& layer = _layers[static_cast<size_t>(l)];
        // Pass 0 tries the any-state transitions, pass 1 those leaving the current state.
        for (int pass = 0; pass < 2; ++pass) {
            for (const AnimatorTransitionDef& transition : def.transitions) {
                if ((pass == 0) != (transition.from < 0)) continue;
                if (transition.from >= 0 && transition.from != layer.state) continue;
                if (transition.from < 0 && transition.to == layer.state && !transition.canTransitionToSelf) continue;
                // Time is not wrapped when a state loops, so an exitTime of 2.5 waits for two and
                // a half cycles, and one of 0.9 stays satisfied in later cycles.
                if (transition.hasExitTime && layer.time < transition.exitTime) continue;
                if (transition.conditions.empty() && !transition.hasExitTime) continue; // would fire forever
                bool holds = true;
                for (const auto& condition : transition.conditions) holds = holds && Holds(condition);
                if (!holds) continue;
                // Triggers are cleared only once the whole transition holds, so a failed attempt
                // leaves them for another. Values are shared between layers: a trigger used up
                // here is gone for the layers after this one.
                for (const auto& condition : transition.conditions)
                    if (_controller->parameters[static_cast<size_t>(condition.parameter)].type ==
                        AnimatorParameterType::Trigger)
                        _values[static_cast<size_t>(condition.parameter)].b = false;
                // Saved now because Enter overwrites both.
                const int from = layer.state;
                const float fromTime = layer.time;
                Enter(l, transition.to, 0.0f);
                if (transition.duration > 0.0f) {
                    layer.fromState = from;
                    layer.fromTime = fromTime;
                    layer.fadeElapsed = 0.0f;
                    layer.fadeDuration = transition.duration;
                }
                // Ends the outer loop too, so a layer makes at most one transition per update and
                // cannot run through a chain of states.
                pass = 2;
                break;
            }
        }
        const AnimatorStateDef& state = def.states[static_cast<size_t>(layer.state)];
        // Has to come before StateLength and StateRoot, which read this range.
        const size_t end = Leaves(state, 0);
        const float from = layer.time;
        // Seconds become cycles: dt 0.1 at state speed 2 over a length of 0.5 s adds 0.4.
        float to = from + dt * state.speed / StateLength(state, 0, end);
        if (!state.loop) to = std::min(to, 1.0f);
        layer.time = to;
        FireEvents(state.events, state.loop, from, to);
        // The clip that weighs most speaks for the blend.
        size_t loudest = end;
        // On equal weights the earlier leaf wins; `end` stands for none found yet.
        for (size_t i = 0; i < end; ++i)
            if (loudest == end || _leaves[i].weight > _leaves[loudest].weight) loudest = i;
        if (loudest < end)
            if (const AnimationClip* clip = Clip(_leaves[loudest].clip)) FireEvents(clip->events, state.loop, from, to);
        // Read before fadeElapsed moves on, so the two states' shares of the root motion add up to
        // 1.
        const float share = FadeShare(layer);
        // Only the base layer moves the body; the other layers affect the pose alone.
        if (l == 0) _deltaPosition = StateRoot(state, 0, end, from, to, dt) * share;
        if (layer.fromState >= 0) {
            const AnimatorStateDef& old = def.states[static_cast<size_t>(layer.fromState)];
            const size_t oldEnd = Leaves(old, end);
            const float oldFrom = layer.fromTime;
            // The fading state keeps its own speed and cycle length, but fires no events and gets
            // no OnStateUpdate.
            float oldTo = oldFrom + dt * old.speed / StateLength(old, end, oldEnd);
            if (!old.loop) oldTo = std::min(oldTo, 1.0f);
            layer.fromTime = oldTo;
            if (l == 0) _deltaPosition += StateRoot(old, end, oldEnd, oldFrom, oldTo, dt) * (1.0f - share);
            layer.fadeElapsed += dt;
            // Once dropped here, the old state is already absent from the pose evaluated at the
            // end of this update.
            if (layer.fadeElapsed >= layer.fadeDuration) layer.fromState = -1;
        }
        // Info copies the state's name into a string, so it is skipped when no behaviour would
        // receive it.
        if (!layer.behaviours[static_cast<size_t>(layer.state)].empty()) {
            const AnimatorStateInfo info = Info(l);
            for (auto& behaviour : layer.behaviours[static_cast<size_t>(layer.state)])
                behaviour->OnStateUpdate(*this, info, l, dt);
        }
    }
    // Runs after the layers are done, so parameters changed by behaviours or event handlers
    // already count in this update's pose. It gathers the leaves again, since the layers have
    // overwritten each other's.
    Evaluate();
}

Vector3 AnimatorGraph::RootVelocity() const {
    if (!_controller) return Vector3(0.0f);
    const float forward =
        _controller->rootForward >= 0 ? _values[static_cast<size_t>(_controller->rootForward)].f : 0.0f;
    const float right = _controller->rootRight >= 0 ? _values[static_cast<size_t>(_controller->rootRight)].f : 0.0f;
    return Vector3(right, 0.0f, forward) * _controller->rootMotionSpeed;
}

} // namespace Host
