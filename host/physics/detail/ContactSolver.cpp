/*
 * Adds per-contact impulse caps and target velocities to Bullet's contact solver. Setup lets
 * Bullet build its rows, then looks up each row's manifold point in `overrides`, shifts the row's
 * target and notes capped rows in _capped. Each iteration then trims those rows back to their cap.
 * The map is keyed by point address, so its keys must be the very points being solved.
 */
#include "host/physics/detail/ContactSolver.h"

#include <algorithm>
#include <cmath>

namespace Host {

btScalar ContactSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Cleared before the early return, because indices from an earlier setup would point at
    // unrelated rows.
    _capped.clear();
    if (!overrides || overrides->empty()) return r;
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& c = m_tmpSolverContactConstraintPool[i];
        auto it = overrides->find(static_cast<const btManifoldPoint*>(c.m_originalContactPoint));
        if (it == overrides->end()) continue;
        const SolverOverride& o = it->second;
        // Infinity means no cap and adds no entry; a negative cap counts as 0, so the contact
        // cannot push at all.
        if (std::isfinite(o.maxImpulse)) _capped.emplace_back(i, std::max(0.0f, o.maxImpulse));
        // The rows aim at dir . (vA - vB) = desired: shift them by the target.
        c.m_rhs += o.targetVelocity.dot(c.m_contactNormal1) * c.m_jacDiagABInv;
        for (int k = c.m_frictionIndex;
             k >= 0 && k < c.m_frictionIndex + 2 && k < m_tmpSolverContactFrictionConstraintPool.size(); ++k) {
            btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool[k];
            // A friction row's m_frictionIndex refers back to its contact row. A mismatch means
            // this contact has fewer than two friction rows and the next contact's have begun.
            if (f.m_frictionIndex != i) break;
            // Shifting the friction rows as well lets a target along the surface drag bodies like
            // a conveyor belt.
            f.m_rhs += o.targetVelocity.dot(f.m_contactNormal1) * f.m_jacDiagABInv;
        }
    }
    return r;
}

// Bullet's contact rows honour only their lower limit, so the cap is
// enforced after each iteration by taking back the excess impulse.
btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    btScalar r = btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    for (const auto& [index, cap] : _capped) {
        btSolverConstraint& c = m_tmpSolverContactConstraintPool[index];
        // With a cap of 10 and 14 accumulated, 4 is taken back.
        btScalar excess = c.m_appliedImpulse - cap;
        if (excess <= 0) continue;
        btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
        btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
        // The negative impulse undoes the excess on both bodies. Both calls use the same sign
        // because m_contactNormal2 already points the opposite way.
        a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, -excess);
        b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB, -excess);
        // The stored total must match what the bodies received, as the next iteration accumulates
        // from it and bounds friction by it.
        c.m_appliedImpulse = cap;
    }
    return r;
}

} // namespace Host
