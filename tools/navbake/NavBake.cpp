// navbake: bakes the navigation mesh of a scene from its walkable geometry.
//
//   navbake [--content DIR] [--force] Nav/DemoCity.walkable.json Nav/DemoCity.nav
//
// Paths are resource paths inside the content root (default: the source
// tree's content/). The mesh is written only when the geometry (or the bake
// settings) changed since the last bake, or with --force.
#include "host/content/ContentRoot.h"
#include "host/nav/NavMeshBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: navbake [--content DIR] [--force] <geometry.json> <mesh.nav>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string content = KESTRINE_CONTENT_DIR;
    bool force = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc)
            content = argv[++i];
        else if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else if (argv[i][0] == '-')
            return Usage();
        else
            paths.emplace_back(argv[i]);
    }
    if (paths.size() != 2) return Usage();
    Host::ContentRoot root(content);
    std::string why;
    if (!Host::ContentRoot::IsValidResourcePath(paths[1], &why)) {
        std::fprintf(stderr, "navbake: %s: %s\n", paths[1].c_str(), why.c_str());
        return 1;
    }
    auto text = root.ReadText(paths[0], &why);
    if (!text) {
        std::fprintf(stderr, "navbake: %s: %s\n", paths[0].c_str(), why.c_str());
        return 1;
    }
    Host::NavGeometry geometry;
    std::string error;
    if (!Host::NavGeometry::FromJson(*text, geometry, error)) {
        std::fprintf(stderr, "navbake: %s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    const Host::NavBuildSettings settings;
    const auto out = root.Root() / paths[1];
    Host::NavMeshData existing;
    if (!force && Host::NavMeshData::Load(out, existing, error) &&
        existing.inputHash == Host::NavMeshBuilder::InputHash(geometry, settings)) {
        std::printf("navbake: %s is up to date\n", paths[1].c_str());
        return 0;
    }
    Host::NavMeshData data;
    if (!Host::NavMeshBuilder::Bake(geometry, settings, data, error) || !data.Save(out, error)) {
        std::fprintf(stderr, "navbake: %s\n", error.c_str());
        return 1;
    }
    std::printf("navbake: wrote %s (%zu bytes, %d triangles in)\n", paths[1].c_str(), data.tile.size(),
                geometry.TriangleCount());
    return 0;
}
