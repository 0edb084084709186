// Bakes a navigation mesh from walkable geometry with Recast (one tile).
// Agent sizes are in metres; the defaults fit a person.
#pragma once

#include "host/nav/NavGeometry.h"
#include "host/nav/NavMeshData.h"

#include <string>

namespace Host {

struct NavBuildSettings {
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f; // degrees
    float regionMinSize = 2.0f;  // cells, squared below
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;

    // Folded into the stored hash: a change of settings rebakes too.
    uint64_t Hash() const;
};

class NavMeshBuilder {
public:
    // False with `error` when nothing walkable comes out or Recast fails.
    static bool Bake(const NavGeometry& geometry, const NavBuildSettings& settings, NavMeshData& out,
                     std::string& error);
    // The hash stored with a mesh baked from this input.
    static uint64_t InputHash(const NavGeometry& geometry, const NavBuildSettings& settings);
};

} // namespace Host
