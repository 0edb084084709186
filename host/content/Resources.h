// Content loading: scenes, templates and config assets by resource path,
// from the content root (ContentRoot.h), cached by path.
//
// Scene file ("Scenes/Start.json"):
//   { "objects": [ <object>, ... ] }
// Template file: one <object>, the template's root. An <object>:
//   { "name": "Lamp", "active": true, "layer": 0 | "Traffic", "tag": "Light",
//     "position": [0, 0, 0], "rotation": [x, y, z, w] | "euler": [x, y, z],
//     "scale": [1, 1, 1],
//     "behaviours": [ { "type": "Spinner", "enabled": true, "fields": { ... } } ],
//     "children": [ <object>, ... ] }
// or an instance of a template, with overrides of name, active and pose,
// and behaviours added to the copy besides the template's own:
//   { "template": "Props/Lamp", "name": "Lamp 2", "position": [...], "behaviours": [...] }
// Every member is optional. References in fields are paths from the root of
// the template, or from the scene ("Block/Lamp" starts at a root object).
//
// Bad content never crashes: a malformed scene fails LoadScene with one
// clear message; inside a file, an unknown behaviour type, a bad member or a
// dangling reference is logged as a warning and skipped. Files nest at most
// 256 JSON levels, templates inside templates at most kMaxTemplateNesting,
// and an object that would stand deeper than kMaxHierarchyDepth levels
// (template copies included) is skipped with a warning.
#pragma once

#include "host/content/BehaviourRegistry.h"
#include "host/content/ContentRoot.h"
#include "host/scene/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Host {

class Resources {
public:
    // Layer names to indexes for "layer": "Traffic" (-1 = unknown); the
    // composition root wires Host::PhysicsLayers here.
    using LayerResolver = std::function<int(std::string_view)>;

    static constexpr size_t kMaxTemplateNesting = 32;
    static constexpr int kMaxHierarchyDepth = 256;

    Resources(Scene& scene, ContentRoot root, const BehaviourRegistry& registry);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const ContentRoot& Root() const { return _root; }
    // The scene that loaded content lands in.
    Scene& GetScene() const { return _scene; }
    void SetLayerResolver(LayerResolver resolver) { _layerResolver = std::move(resolver); }

    struct LoadResult {
        bool ok = false;
        std::string error; // one line, naming the file
        std::vector<SceneObject*> roots;
    };
    // Builds the scene's objects (one BuildBatch: Awake/OnEnable after all
    // are made). On failure nothing is created.
    [[nodiscard]] LoadResult LoadScene(std::string_view path);

    // The template root (cached), or an empty handle with an error logged
    // once: a failed path stays failed, unread, until Clear().
    [[nodiscard]] ObjectHandle LoadTemplate(std::string_view path);
    // Resource paths of the JSON assets in a folder, sorted ("RemoteCameras/").
    std::vector<std::string> List(std::string_view folder) const { return _root.ListAssets(folder); }

    // A config asset (a plain record with Fields), read once and cached;
    // nullptr with an error logged when missing or malformed.
    template <class T>
    [[nodiscard]] std::shared_ptr<const T> LoadConfig(std::string_view path);

    // Raw files (voxel assets and the like), confined like everything else.
    [[nodiscard]] std::optional<std::string> ReadFile(std::string_view path) const;

    // Drops cached templates (destroying them), failed template paths and configs.
    void Clear();

    // The last segment of a path: a config's asset name ("Configs/Police" -> "Police").
    static std::string AssetName(std::string_view path);

private:
    struct Built;
    [[nodiscard]] std::optional<Json> ReadJson(std::string_view path, std::string& error) const;
    [[nodiscard]] bool ReadConfigJson(std::string_view path, Json& json);
    void ReadConfigFields(std::string_view path, const Json& json, const std::function<void(FieldReadContext&)>& read);

    Scene& _scene;
    ContentRoot _root;
    const BehaviourRegistry& _registry;
    LayerResolver _layerResolver;
    // Levels of a loaded template's hierarchy, so a copy knows how deep it goes.
    int TemplateHeight(std::string_view path) const;

    std::map<std::string, ObjectHandle, std::less<>> _templates;
    std::map<std::string, int, std::less<>> _templateHeights;
    std::set<std::string, std::less<>> _failedTemplates;
    std::vector<std::string> _loadingTemplates; // cycle guard
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> _configs;

    friend class SceneBuilder;
};

template <class T>
std::shared_ptr<const T> Resources::LoadConfig(std::string_view path) {
    const auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
    if (auto it = _configs.find(key); it != _configs.end()) return std::static_pointer_cast<const T>(it->second);
    Json json;
    if (!ReadConfigJson(path, json)) return nullptr;
    auto config = std::make_shared<T>();
    ReadConfigFields(path, json, [&](FieldReadContext& context) { ReadFields(json, *config, context); });
    _configs[key] = config;
    return config;
}

} // namespace Host
