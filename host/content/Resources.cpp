/*
 * Turns JSON content into scene objects, cached templates and config fields. SceneBuilder works in
 * two passes: the first creates objects and behaviours and queues the JSON of their designer
 * fields, the second fills those fields through a BuildContext, which looks up references among
 * the objects that now exist. A record naming a template loads that file through Resources in the
 * middle of the first pass, so loads nest; the list of paths being loaded stops cycles, and cached
 * heights keep copies within the depth limit. The parsed Json must outlive both passes, since
 * queued fields point into it.
 */
#include "host/content/Resources.h"

#include "host/io/JsonText.h"
#include "host/log/Log.h"

#include <algorithm>

namespace Host {

namespace {

// References resolve inside one template (from its root) or one scene file
// (from its root objects); warnings name the file.
class BuildContext : public FieldReadContext {
public:
    // Callers set at most one of the two root sources. With neither, FindObject finds nothing,
    // which is enough for contexts that only read plain members and warn.
    BuildContext(std::string source, SceneObject* templateRoot, const std::vector<SceneObject*>* sceneRoots)
        : _source(std::move(source)), _templateRoot(templateRoot), _sceneRoots(sceneRoots) {}

    void SetPrefix(std::string prefix) { _prefix = std::move(prefix); }

    SceneObject* FindObject(std::string_view path) override {
        if (_templateRoot) {
            if (path.empty() || path == ".") return _templateRoot;
            return _templateRoot->FindChild(path);
        }
        // A scene has no single root, so an empty path names nothing here, while in a template it
        // names the root.
        if (!_sceneRoots || path.empty()) return nullptr;
        const size_t slash = path.find('/');
        // "Block/Lamp" gives the root name "Block" and leaves "Lamp" for FindChild; without a
        // slash, substr(0, npos) is the whole path.
        const std::string_view rootName = path.substr(0, slash);
        for (SceneObject* root : *_sceneRoots) {
            if (root->Name() != rootName) continue;
            if (slash == std::string_view::npos) return root;
            // Root names may repeat: when the rest of the path is not under this root, the search
            // goes on to the next root of that name.
            if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
        }
        return nullptr;
    }

    void Warn(const std::string& message) override {
        Log::Warning(_source + ": " + (_prefix.empty() ? "" : _prefix + ": ") + message);
    }

private:
    std::string _source;
    std::string _prefix;
    SceneObject* _templateRoot;
    const std::vector<SceneObject*>* _sceneRoots;
};

// Work left for the second pass. The behaviour is held by handle, so one that is gone by then is
// noticed; `entry` and `fields` are plain pointers into the registry and the parsed file, and both
// must still be there when ReadFields runs.
struct PendingFields {
    ComponentHandle<Behaviour> behaviour;
    const BehaviourRegistry::Entry* entry = nullptr;
    const Json* fields = nullptr;
    std::string where;
};

} // namespace

// Builds objects from JSON records: objects and behaviours first, their
// fields after, so references find every part of the file.
class SceneBuilder {
public:
    SceneBuilder(Resources& resources, std::string source) : _resources(resources), _source(std::move(source)) {}

    // `depth`: the object's level in the hierarchy being built (a root is 1).
    SceneObject* Build(const Json& record, SceneObject* parent, SceneObject* templateRoot,
                       const std::string& defaultName, int depth = 1) {
        if (!record.is_object()) {
            Warn("an object record is not a JSON object; skipped");
            return nullptr;
        }
        BuildContext context(_source, nullptr, nullptr);
        const std::string name = StringMember(record, "name", defaultName);
        // Bounded depth keeps every walk of the hierarchy (copies, destruction) within the stack.
        const auto tooDeep = [&](int levels) {
            if (levels <= Resources::kMaxHierarchyDepth) return false;
            Warn("object \"" + name + "\": the hierarchy nests deeper than " +
                 std::to_string(Resources::kMaxHierarchyDepth) + " levels; skipped");
            return true;
        };
        // Checked before anything is created, so a skipped record leaves nothing to undo.
        if (tooDeep(depth)) return nullptr;

        SceneObject* object = nullptr;
        if (auto it = record.find("template"); it != record.end()) {
            if (!it->is_string()) {
                Warn("object \"" + name + "\": 'template' is not a resource path; skipped");
                return nullptr;
            }
            // The nested file is built by a SceneBuilder of its own, fields included, before this
            // returns, so what is copied below is already complete.
            ObjectHandle source = _resources.LoadTemplate(it->get<std::string>());
            if (!source) {
                Warn("object \"" + name + "\": template \"" + it->get<std::string>() + "\" not loaded; skipped");
                return nullptr;
            }
            // The deepest level the copy reaches: a template 4 levels high placed at depth 3 fills
            // levels 3 to 6, and 3 - 1 + 4 = 6.
            const int levels = depth - 1 + _resources.TemplateHeight(it->get<std::string>());
            if (tooDeep(levels)) return nullptr;
            _height = std::max(_height, levels);
            // The root of a template file may itself be another template's copy (a variant).
            object = parent == nullptr && _makeTemplate ? &_resources._scene.InstantiateTemplate(*source)
                                                        : &_resources._scene.Instantiate(*source, parent);
            if (parent == nullptr && _makeTemplate) _madeTemplate = object;
            // A record without a name leaves the copy the one it got from Instantiate; `name`
            // holds only the default then.
            if (record.contains("name")) object->SetName(name);
        } else if (templateRoot == nullptr && parent == nullptr && _makeTemplate) {
            // Only the root of a template file is made this way; the objects below it are ordinary
            // children created under it.
            object = &_resources._scene.CreateTemplate(name);
            _madeTemplate = object;
        } else {
            object = &_resources._scene.CreateObject(name, parent);
        }
        _height = std::max(_height, depth);
        // Noted before the steps below, which may throw: the loaders then find and destroy a root
        // whose Build never returned.
        if (!parent) _madeRoots.push_back(object->Handle());
        ApplyCommon(record, *object, name);

        // A copy of a template takes the record's behaviours besides its own
        // (a walker's orders on a shared pedestrian); its children are the template's.
        AddBehaviours(record, *object);
        if (!record.contains("template")) {
            if (auto it = record.find("children"); it != record.end()) {
                if (!it->is_array())
                    Warn("object \"" + name + "\": 'children' is not an array");
                else
                    for (const Json& child : *it)
                        Build(child, object, templateRoot ? templateRoot : _madeTemplate, "Object", depth + 1);
            }
        }
        return object;
    }

    // Second pass: designer fields, references resolved in `context`.
    void ReadFields(BuildContext& context) {
        for (const PendingFields& pending : _pending) {
            Behaviour* behaviour = pending.behaviour.Get();
            // Passes over a behaviour that no longer exists and a type that has no field reader.
            if (!behaviour || !pending.entry->readFields) continue;
            // Set before the check below, so that its warning names the object and behaviour too.
            context.SetPrefix(pending.where);
            if (!pending.fields->is_object()) {
                context.Warn("'fields' is not an object");
                continue;
            }
            pending.entry->readFields(*behaviour, *pending.fields, context);
        }
        // Without this, later warnings through the same context would be blamed on the last
        // behaviour.
        context.SetPrefix({});
    }

    // Call before Build: it decides whether a record without a parent becomes a template or a
    // scene object.
    void MakeTemplate() { _makeTemplate = true; }
    SceneObject* MadeTemplate() const { return _madeTemplate; }
    const std::vector<ObjectHandle>& MadeRoots() const { return _madeRoots; }
    // Levels of the deepest hierarchy built, copies of templates included.
    int Height() const { return _height; }

private:
    void Warn(const std::string& message) { Log::Warning(_source + ": " + message); }

    // A member of the wrong type counts as missing and gives the fallback, without a warning.
    static std::string StringMember(const Json& record, const char* key, const std::string& fallback) {
        auto it = record.find(key);
        return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
    }

    // Each value starts as what the object has now and is written back after reading, so a
    // template's copy keeps whatever the record does not override.
    void ApplyCommon(const Json& record, SceneObject& object, const std::string& name) {
        BuildContext context(_source, nullptr, nullptr);
        context.SetPrefix("object \"" + name + "\"");
        JsonFieldReader reader(record, context);
        bool active = object.ActiveSelf();
        reader("active", active);
        object.SetActive(active);
        if (auto it = record.find("layer"); it != record.end()) {
            int64_t layer = -1; // wide: 2^40 must not wrap into a valid layer
            if (it->is_number_integer())
                layer = it->get<int64_t>();
            else if (it->is_string() && _resources._layerResolver)
                layer = _resources._layerResolver(it->get<std::string>());
            // -1 is left by a value that is neither integer nor string, by a name when no resolver
            // is set, and by a name the resolver does not know. Only 0 to 31 are taken; otherwise
            // the object keeps its layer and a warning is logged.
            if (layer >= 0 && layer < 32)
                object.SetLayer(static_cast<int>(layer));
            else
                context.Warn("unknown layer " + it->dump());
        }
        std::string tag = object.Tag();
        reader("tag", tag);
        object.SetTag(tag);

        Transform& transform = object.GetTransform();
        Vector3 position = transform.LocalPosition();
        Quaternion rotation = transform.LocalRotation();
        Vector3 scale = transform.LocalScale();
        reader("position", position);
        // The rotation is rebuilt from angles only when the record has them, or a copy's own
        // rotation would be reset to zero angles. "rotation" is read after this and so wins when
        // both are given.
        if (record.contains("euler")) {
            Vector3 euler(0.0f);
            reader("euler", euler);
            rotation = Euler(euler);
        }
        reader("rotation", rotation);
        reader("scale", scale);
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        transform.SetLocalScale(scale);
    }

    void AddBehaviours(const Json& record, SceneObject& object) {
        auto it = record.find("behaviours");
        if (it == record.end()) return;
        if (!it->is_array()) {
            Warn("object \"" + object.Name() + "\": 'behaviours' is not an array");
            return;
        }
        for (const Json& entryJson : *it) {
            // The order of the tests matters: a const Json must not be indexed by a key it lacks,
            // so `contains` comes first.
            if (!entryJson.is_object() || !entryJson.contains("type") || !entryJson["type"].is_string()) {
                Warn("object \"" + object.Name() + "\": a behaviour without a 'type'; skipped");
                continue;
            }
            const std::string typeName = entryJson["type"].get<std::string>();
            const BehaviourRegistry::Entry* entry = _resources._registry.Find(typeName);
            if (!entry) {
                Warn("object \"" + object.Name() + "\": unknown behaviour type \"" + typeName + "\"; skipped");
                continue;
            }
            Behaviour& behaviour = object.AddBehaviour(*entry->type);
            // Runs on the fresh behaviour, before its enabled flag is set and before the second
            // pass reads its fields.
            if (entry->prepare) entry->prepare(behaviour);
            if (auto enabled = entryJson.find("enabled"); enabled != entryJson.end() && enabled->is_boolean())
                behaviour.SetEnabled(enabled->get<bool>());
            // Only queued here: a reference may name an object that comes later in the file and
            // does not exist yet.
            if (auto fields = entryJson.find("fields"); fields != entryJson.end())
                _pending.push_back(PendingFields{behaviour.Handle(), entry, &*fields,
                                                 "object \"" + object.Path() + "\", " + typeName});
        }
    }

    Resources& _resources;
    std::string _source;
    std::vector<PendingFields> _pending;
    SceneObject* _madeTemplate = nullptr;
    std::vector<ObjectHandle> _madeRoots; // top-level objects as soon as they exist
    bool _makeTemplate = false;
    // For a template this becomes its cached height, from which Build works out how deep each copy
    // goes.
    int _height = 0;
};

Resources::Resources(Scene& scene, ContentRoot root, const BehaviourRegistry& registry)
    : _scene(scene), _root(std::move(root)), _registry(registry) {}

// Clear destroys the cached templates through `_scene`, so the scene must outlive this object.
Resources::~Resources() { Clear(); }

// The reason for a failure goes to `error`, not to the log, so each caller can put its own kind of
// file and path in front.
std::optional<Json> Resources::ReadJson(std::string_view path, std::string& error) const {
    std::string why;
    auto file = _root.ResolveAsset(path, &why);
    if (!file) {
        error = why;
        return std::nullopt;
    }
    auto read = ContentRoot::ReadResolved(*file, &why);
    if (!read) {
        error = why;
        return std::nullopt;
    }
    return ParseJson<Json>(*read, error);
}

Resources::LoadResult Resources::LoadScene(std::string_view path) {
    LoadResult result;
    const std::string source = "Scene \"" + std::string(path) + "\"";
    std::string error;
    auto json = ReadJson(path, error);
    if (!json) {
        result.error = source + ": " + error;
        return result;
    }
    if (!json->is_object()) {
        result.error = source + ": expected a JSON object with \"objects\"";
        return result;
    }
    // Stays null when the file has no "objects"; such a scene loads successfully with no roots.
    const Json* objects = nullptr;
    if (auto it = json->find("objects"); it != json->end()) {
        if (!it->is_array()) {
            result.error = source + ": \"objects\" is not an array";
            return result;
        }
        objects = &*it;
    }
    try {
        Scene::BuildBatch batch(_scene);
        SceneBuilder builder(*this, source);
        // This handler runs while the batch is still open, so half-built objects are gone before
        // the batch ends; the outer one turns the exception into the result's error text.
        try {
            if (objects)
                for (const Json& record : *objects)
                    if (SceneObject* root = builder.Build(record, nullptr, nullptr, "Object"))
                        result.roots.push_back(root);
            // The list of roots is complete only now, so fields can refer to any object of the
            // file, whatever the order of the records.
            BuildContext context(source, nullptr, &result.roots);
            builder.ReadFields(context);
        } catch (...) {
            // Nothing half-built stays behind (and nothing of it awakes).
            for (const ObjectHandle& made : builder.MadeRoots())
                if (SceneObject* root = made.Get()) _scene.DestroyImmediate(*root);
            // These pointers dangle after the destruction above. Templates loaded on the way are
            // not among the builder's roots and stay cached.
            result.roots.clear();
            throw;
        }
    } catch (const std::exception& e) {
        result.error = source + ": " + e.what();
        return result;
    }
    result.ok = true;
    return result;
}

ObjectHandle Resources::LoadTemplate(std::string_view path) {
    if (auto it = _templates.find(path); it != _templates.end()) {
        // A cached template may have been destroyed through the scene; its dead handle is dropped
        // and the file is read again.
        if (it->second.IsAlive()) return it->second;
        _templates.erase(it);
    }
    // A template that failed is not read again (nor logged again) until Clear():
    // its file cannot have been fixed in between for anything but a test.
    if (_failedTemplates.count(path)) return {};
    const std::string key(path);
    const std::string source = "Template \"" + key + "\"";
    // If A holds B and B holds A, the inner request for A finds it in this list and gets an empty
    // handle, and B's record for it is skipped. A is not marked as failed, since its outer load is
    // still running and may succeed.
    if (std::find(_loadingTemplates.begin(), _loadingTemplates.end(), key) != _loadingTemplates.end()) {
        Log::Error(source + ": contains itself");
        return {};
    }
    // Not marked as failed either: the same path may load well when fewer templates are open
    // around it.
    if (_loadingTemplates.size() >= kMaxTemplateNesting) {
        Log::Error(source + ": templates inside templates nest deeper than " + std::to_string(kMaxTemplateNesting) +
                   " levels");
        return {};
    }
    std::string error;
    auto json = ReadJson(path, error);
    if (!json) {
        Log::Error(source + ": " + error);
        _failedTemplates.insert(key);
        return {};
    }
    if (!json->is_object()) {
        Log::Error(source + ": expected one object record");
        _failedTemplates.insert(key);
        return {};
    }
    // The path stays listed while the objects are built and their fields read. The pop below comes
    // after the catch, so a std::exception does not leave it behind.
    _loadingTemplates.push_back(key);
    SceneBuilder builder(*this, source);
    builder.MakeTemplate();
    SceneObject* root = nullptr;
    try {
        root = builder.Build(*json, nullptr, nullptr, AssetName(path));
        if (root) {
            // References inside a template start at its own root, even when a scene's record
            // caused the load.
            BuildContext context(source, root, nullptr);
            builder.ReadFields(context);
        }
    } catch (const std::exception& e) {
        for (const ObjectHandle& made : builder.MadeRoots())
            if (SceneObject* object = made.Get()) _scene.DestroyImmediate(*object);
        // The object is destroyed by now; null sends this case through the failure path below,
        // which marks the path as failed.
        root = nullptr;
        Log::Error(source + ": " + e.what());
    }
    _loadingTemplates.pop_back();
    if (!root) {
        _failedTemplates.insert(key);
        return {};
    }
    _templates[key] = root->Handle();
    // Stored together with the handle: Build asks for the height right after a successful
    // LoadTemplate.
    _templateHeights[key] = builder.Height();
    return root->Handle();
}

// An unknown path counts as one level, the least a template can have.
int Resources::TemplateHeight(std::string_view path) const {
    auto it = _templateHeights.find(path);
    return it == _templateHeights.end() ? 1 : it->second;
}

// `json` is written only on success. Failures are not remembered, unlike those of templates:
// LoadConfig reads and logs a bad path again on each call.
bool Resources::ReadConfigJson(std::string_view path, Json& json) {
    std::string error;
    auto read = ReadJson(path, error);
    if (!read) {
        Log::Error("Config \"" + std::string(path) + "\": " + error);
        return false;
    }
    if (!read->is_object()) {
        Log::Error("Config \"" + std::string(path) + "\": expected a JSON object");
        return false;
    }
    json = std::move(*read);
    return true;
}

void Resources::ReadConfigFields(std::string_view path, const Json& json,
                                 const std::function<void(FieldReadContext&)>& read) {
    // The context has no roots, so an object path in a config resolves to nothing.
    BuildContext context("Config \"" + std::string(path) + "\"", nullptr, nullptr);
    read(context);
}

std::optional<std::string> Resources::ReadFile(std::string_view path) const {
    std::string why;
    auto text = _root.ReadText(path, &why);
    if (!text) Log::Error("File \"" + std::string(path) + "\": " + why);
    return text;
}

// Handles skip templates that are already gone. Configs are shared, so a caller that still holds
// one keeps it valid; only the cache lets go.
void Resources::Clear() {
    for (auto& [path, handle] : _templates)
        if (SceneObject* object = handle.Get()) _scene.DestroyImmediate(*object);
    _templates.clear();
    _templateHeights.clear();
    _failedTemplates.clear();
    _configs.clear();
}

std::string Resources::AssetName(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // "Configs/Police.json" gives "Police". A name that is just ".json" is kept, as cutting it
    // would leave nothing.
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    return name;
}

} // namespace Host
