/*
 * Points the provider and its template loader at one Resources object, which must outlive both.
 */
#include "host/content/Resources.h"
#include "ui/UIWindowsProvider.h"

namespace Kestrine {

void UIWindowsProvider::SetResources(Host::Resources& resources) {
    _resources = &resources;
    _loadTemplate = [&resources](std::string_view path) { return resources.LoadTemplate(path); };
}

} // namespace Kestrine
