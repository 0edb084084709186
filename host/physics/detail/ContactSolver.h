// Private to host/physics: Bullet's sequential-impulse solver with the two
// things the contact hook may ask per point that Bullet has no field for,
// a cap on the impulse and a target relative velocity.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Host {

struct SolverOverride {
    float maxImpulse = std::numeric_limits<float>::infinity();
    btVector3 targetVelocity{0, 0, 0}; // manifold orientation: body0 minus body1
};
using OverrideMap = std::unordered_map<const btManifoldPoint*, SolverOverride>;

class ContactSolver : public btSequentialImpulseConstraintSolver {
public:
    const OverrideMap* overrides = nullptr;

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;

private:
    std::vector<std::pair<int, btScalar>> _capped;
};

} // namespace Host
