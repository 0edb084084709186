/*
 * Implements the object tree: activity, parenting, path lookup, attaching behaviours and message
 * delivery. Activity and template membership depend on ancestors, so they are worked out by
 * walking the parent chain on each call. SetActive and SetParent compare hierarchy activity before
 * and after their change and tell the Scene only if it flipped. Attach takes ownership of a
 * behaviour before announcing it to the Scene, and messages go through Scene::Invoke.
 */
#include "host/scene/SceneObject.h"

#include "host/scene/Scene.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

namespace Host {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

ObjectHandle SceneObject::Handle() const { return ObjectHandle(_scene, _slot, _generation); }

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* object = this; object; object = object->_parent)
        if (!object->_activeSelf || object->_template) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    const bool was = ActiveInHierarchy();
    _activeSelf = active;
    // Under an inactive parent both values are false, so only the flag changes and the Scene hears
    // nothing; the flag counts once the parent becomes active.
    if (was != ActiveInHierarchy()) _scene->OnActiveChanged(*this, was);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    _layer = layer;
}

bool SceneObject::IsTemplate() const {
    for (const SceneObject* object = this; object; object = object->_parent)
        if (object->_template) return true;
    return false;
}

SceneObject* SceneObject::Root() {
    SceneObject* object = this;
    while (object->_parent) object = object->_parent;
    return object;
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[index];
}

int SceneObject::SiblingIndex() const { return _parent ? static_cast<int>(_hierarchyIndex) : 0; }

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent) {
        if (parent->_scene != _scene) throw std::invalid_argument("SetParent: the parent is in another scene");
        if (parent->IsChildOf(*this)) throw std::invalid_argument("SetParent: an object cannot go under itself");
    }
    // A template root can never be reparented, even under another template. An object below one
    // may move to a parent that is also in a template, but not to null, which counts as outside.
    if (IsTemplate() != (parent && parent->IsTemplate()) || _template)
        throw std::invalid_argument("SetParent: objects do not move into or out of templates");

    // Taken before relinking, since activity and world pose both depend on the old parent chain.
    const bool was = ActiveInHierarchy();
    const Vector3 position = _transform.Position();
    const Quaternion rotation = _transform.Rotation();
    const Vector3 scale = _transform.LossyScale();

    _scene->Unlink(*this);
    _parent = parent;
    _scene->Link(*this);
    _scene->OnMoved();
    _transform.Moved(); // what it kept was relative to the old parent

    if (worldPositionStays) {
        _transform.SetPosition(position);
        _transform.SetRotation(rotation);
        // Local scale is world scale divided by the parent's, per axis: 6 under a parent of 2
        // becomes 3. Where the parent's axis is 0, the world value is stored undivided.
        const Vector3 parentScale = parent ? parent->_transform.LossyScale() : Vector3(1.0f);
        for (int axis = 0; axis < 3; ++axis)
            _transform._localScale[axis] = parentScale[axis] != 0.0f ? scale[axis] / parentScale[axis] : scale[axis];
        _transform.Moved();
    }
    // Comes last so callbacks see the new parent and the final pose.
    if (was != ActiveInHierarchy()) _scene->OnActiveChanged(*this, was);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // Empty and "." segments are skipped, so "/a//b/" finds the same child as "a/b", and an
        // empty path returns this object.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        const SceneObject* next = nullptr;
        // The first child with the name wins and there is no backtracking: with two children "a",
        // "a/b" searches only the first.
        for (const SceneObject* child : current->_children)
            if (child->_name == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const { return _parent ? _parent->Path() + "/" + _name : _name; }

// An object counts as its own child here, which is how SetParent also rejects parenting an object
// to itself.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* object = this; object; object = object->_parent)
        if (object == &ancestor) return true;
    return false;
}

Behaviour& SceneObject::AddBehaviour(const BehaviourType& type) {
    if (!type.create) throw std::logic_error(type.name + " cannot be made by type: it has no default constructor");
    return Attach(type.create(), type);
}

Behaviour& SceneObject::Attach(std::unique_ptr<Behaviour> behaviour, const BehaviourType& type) {
    Behaviour& added = *behaviour;
    // Object, type and ownership are set before OnAttached, so the Scene receives a fully linked
    // behaviour.
    added._object = this;
    added._type = &type;
    _behaviours.push_back(std::move(behaviour));
    ++_behavioursVersion;
    _scene->OnAttached(added);
    return added;
}

bool SceneObject::SendMessage(std::string_view name, const std::any& argument) {
    bool handled = false;
    // The receivers as they are now (a handler may add or remove others);
    // on the stack for the usual few, so a message every frame allocates nothing.
    constexpr size_t kOnStack = 32;
    std::array<Behaviour*, kOnStack> local{};
    std::vector<Behaviour*> many;
    std::span<Behaviour*> targets;
    if (_behaviours.size() <= kOnStack) {
        for (size_t i = 0; i < _behaviours.size(); ++i) local[i] = _behaviours[i].get();
        targets = std::span<Behaviour*>(local.data(), _behaviours.size());
    } else {
        for (const auto& behaviour : _behaviours) many.push_back(behaviour.get());
        targets = many;
    }
    // Enabled is tested at delivery, so a receiver disabled by an earlier handler is skipped.
    // OnMessage stands left of the || so it runs even after another has handled the message; if it
    // throws, the earlier result is kept.
    for (Behaviour* behaviour : targets)
        if (behaviour->Enabled())
            _scene->Invoke(*behaviour, "OnMessage", [&] { handled = behaviour->OnMessage(name, argument) || handled; });
    return handled;
}

} // namespace Host
