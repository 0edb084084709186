// What a hit is: a world point and a radius, and for fractures a push.
#pragma once

#include "core/data/DestructibleVoxels.h"
#include "host/math/Math.h"

namespace VoxelEngine {

class IDamageData {
public:
    virtual ~IDamageData() = default;
    virtual Host::Vector3 WorldPoint() const = 0;
    virtual float Radius() const = 0;
};

class IForceDamageData : public IDamageData {
public:
    virtual Host::Vector3 Force() const = 0;
};

struct BaseDamageData : IDamageData {
    Host::Vector3 worldPoint{0.0f};
    float radius = 0;
    BaseDamageData(Host::Vector3 point, float r) : worldPoint(point), radius(r) {}
    Host::Vector3 WorldPoint() const override { return worldPoint; }
    float Radius() const override { return radius; }
};

struct ForceDamageData : IForceDamageData {
    Host::Vector3 worldPoint{0.0f};
    float radius = 0;
    Host::Vector3 force{0.0f};
    ForceDamageData(Host::Vector3 point, Host::Vector3 push, float r) : worldPoint(point), radius(r), force(push) {}
    Host::Vector3 WorldPoint() const override { return worldPoint; }
    float Radius() const override { return radius; }
    Host::Vector3 Force() const override { return force; }
};

using Kestrine::IDestructibleVoxels;

// What one object has been through, for the run summary.
struct DestructionTally {
    int hits = 0;
    int cellsRemoved = 0;
    int collapses = 0;
    int collapsesInBuilding = 0; // of those, as a cluster of a building (a collapse takes it out)
    int recovers = 0;
    int fragments = 0;
};

struct Constants {
    static constexpr float VoxelWeight = 1.0f;
    static constexpr int DestructableSolverIterations = 1;
    // A body of no cells would weigh 0, which the physics engine takes for static.
    static constexpr float MinCollapsedMass = 0.01f;
};

} // namespace VoxelEngine
