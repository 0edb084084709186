// A designer field that names a resource by path: a template, a config
// asset, a voxel asset. Read from a JSON string; a bad path is logged and
// left empty. Loading is the caller's: Resources::LoadTemplate(ref.path),
// Resources::LoadConfig<T>(ref.path).
#pragma once

#include <string>

namespace Host {

struct TemplateAsset; // tag: a scene object template

template <class T>
struct ResourceRef {
    std::string path;
    bool IsSet() const { return !path.empty(); }
    bool operator==(const ResourceRef&) const = default;
};

using TemplateRef = ResourceRef<TemplateAsset>;

} // namespace Host
