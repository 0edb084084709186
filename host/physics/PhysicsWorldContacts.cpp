// PhysicsWorld: the contact-modification hooks. They run inside the step,
// between collision detection and the solver (SteppedWorld::beforeSolve).
#include "host/log/Log.h"
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Host {

// Gathers contact points whose colliders ask for modification, offers them to the hooks grouped by
// collider pair, and writes the answers back for the solver. Three parallel lists carry the data
// through a pass: the pairs the hooks see, the Bullet points behind them, and whether the two
// sides were swapped. Simple values go straight into the manifold points, while impulse caps and
// target velocities go into overrides keyed by point address. Hooks are registered and removed by
// handle, and those marked continuous are left out of this pass.
bool PhysicsWorld::Impl::Simulated(const btCollisionObject* o) const {
    return BodyOf(o) && !o->isStaticOrKinematicObject();
}

void PhysicsWorld::Impl::RunContactHooks() {
    // Cleared before the early returns, because the keys are addresses of manifold points that may
    // since have been reused.
    overrides.clear();
    bool any = std::any_of(hooks.begin(), hooks.end(), [](const HookEntry& h) { return !h.continuous; });
    if (!any) return;
    batch.clear();
    batchPoints.clear();
    batchSwapped.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (m->getNumContacts() == 0 || !dispatcher.needsResponse(o0, o1)) continue;
        // Puts the simulated body first when only the second side has one, so a hook sees it as
        // the pair's main collider.
        bool swap = !Simulated(o0) && Simulated(o1);
        size_t firstOfManifold = batch.size();
        for (int p = 0; p < m->getNumContacts(); ++p) {
            btManifoldPoint& pt = m->getContactPoint(p);
            // Resolved for each point, since one manifold can cover several colliders of a
            // compound body.
            ColliderId ca = ResolveCollider(o0, pt.m_index0);
            ColliderId cb = ResolveCollider(o1, pt.m_index1);
            const ColliderRec* ra = C(ca);
            const ColliderRec* rb = C(cb);
            if (!ra || !rb || !(ra->modifiable || rb->modifiable)) continue;
            ColliderId first = swap ? cb : ca, second = swap ? ca : cb;
            // Starts as "not found". The search covers only this manifold's pairs: if they begin
            // at 2 and the batch holds 3, only index 2 is compared.
            size_t slot = batch.size();
            for (size_t k = firstOfManifold; k < batch.size(); ++k)
                if (batch[k].colliderInstanceId == first && batch[k].otherColliderInstanceId == second) slot = k;
            if (slot == batch.size()) {
                ModifiableContactPair pair;
                pair.colliderInstanceId = first;
                pair.otherColliderInstanceId = second;
                pair.bodyInstanceId = C(first)->body;
                pair.otherBodyInstanceId = C(second)->body;
                batch.push_back(std::move(pair));
                batchPoints.emplace_back();
                batchSwapped.push_back(swap);
            }
            // Start from the ordinary combined values each step, so an
            // earlier step's changes do not stick to a kept point.
            pt.m_combinedFriction = std::clamp(o0->getFriction() * o1->getFriction(), -10.0f, 10.0f);
            pt.m_combinedRestitution = o0->getRestitution() * o1->getRestitution();
            ModifiableContact mc;
            Vector3 n = FromBt(pt.m_normalWorldOnB);
            // Bullet's normal points from the second object to the first, so after a swap it is
            // turned to keep pointing at the pair's first collider.
            mc.normal = swap ? -n : n;
            mc.point = (FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f;
            mc.separation = pt.getDistance();
            mc.bounciness = pt.m_combinedRestitution;
            mc.staticFriction = mc.dynamicFriction = pt.m_combinedFriction;
            // Infinity means no cap; the write-back tests for a finite value to tell whether a
            // hook set one.
            mc.maxImpulse = kInfinity;
            batch[slot].contacts.push_back(mc);
            batchPoints[slot].push_back(&pt);
        }
    }
    if (batch.empty()) return;
    // Copy the list: a hook may remove itself.
    std::vector<HookEntry> current = hooks;
    // A throwing hook must not unwind through Bullet's step.
    for (const HookEntry& h : current) {
        // The hooks share one batch, so a later hook sees the changes of earlier ones. A hook
        // removed during the pass still runs, as it is in the copy.
        if (h.continuous || !h.fn) continue;
        try {
            h.fn(std::span<ModifiableContactPair>(batch));
        } catch (const std::exception& e) {
            Log::Error(std::string("Physics: a contact hook threw: ") + e.what());
        } catch (...) {
            Log::Error("Physics: a contact hook threw");
        }
    }
    for (size_t k = 0; k < batch.size(); ++k) {
        // A hook may shrink or grow the contacts, so the shorter list sets the limit. Entries
        // match by position, and reordering them would give values to the wrong points.
        for (size_t p = 0; p < batchPoints[k].size() && p < batch[k].contacts.size(); ++p) {
            btManifoldPoint& pt = *batchPoints[k][p];
            const ModifiableContact& mc = batch[k].contacts[p];
            pt.m_combinedRestitution = mc.bounciness;
            pt.m_combinedFriction = mc.dynamicFriction;
            pt.m_distance1 = mc.separation;
            bool capped = std::isfinite(mc.maxImpulse);
            // An accumulated impulse of 5 under a cap of 3 becomes 3; a negative cap counts as 0.
            if (capped)
                pt.m_appliedImpulse = std::min(pt.m_appliedImpulse, std::max(0.0f, mc.maxImpulse)); // warm start too
            if (capped || mc.targetVelocity != Vector3(0.0f)) {
                SolverOverride o;
                o.maxImpulse = mc.maxImpulse;
                // Turned back to Bullet's order of the two objects, as the hook gave it for the
                // swapped pair.
                o.targetVelocity = ToBt(batchSwapped[k] ? -mc.targetVelocity : mc.targetVelocity);
                overrides[&pt] = o;
            }
        }
    }
}

int PhysicsWorld::AddContactModifyHook(ContactModifyHook hook, bool continuous) {
    // Handles only count up, so removing a hook does not free its number for a later one.
    int handle = _impl->nextHook++;
    _impl->hooks.push_back({handle, std::move(hook), continuous});
    return handle;
}

void PhysicsWorld::RemoveContactModifyHook(int handle) {
    auto& h = _impl->hooks;
    // An unknown handle matches nothing and leaves the list as it was.
    h.erase(std::remove_if(h.begin(), h.end(), [&](const HookEntry& e) { return e.handle == handle; }), h.end());
}

int PhysicsWorld::ContactModifyHookCount() const { return static_cast<int>(_impl->hooks.size()); }

} // namespace Host
