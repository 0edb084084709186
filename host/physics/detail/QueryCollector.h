// Private to host/physics: what the ray, overlap and sweep queries share.
// The collector filters Bullet's candidates by layer mask and trigger rule,
// resolves each to a collider, and keeps the hits: the nearest per collider
// for rays and sweeps, each collider once for overlaps. Colliders asked to
// be skipped, and all those of a body asked to be skipped, are never hits.
// FilteredCallback
// puts it behind any of Bullet's result callbacks.
#pragma once

#include "host/physics/detail/PhysicsWorldImpl.h"

#include <btBulletCollisionCommon.h>

#include <span>
#include <vector>

namespace Host {

class QueryCollector {
public:
    QueryCollector(const PhysicsWorld::Impl& impl, uint32_t mask, QueryTriggerInteraction triggers,
                   std::span<const ColliderId> skip = {})
        : _impl(impl), _mask(mask), _triggers(triggers), _skip(skip), _hits(impl.queryHits),
          _overlaps(impl.queryOverlaps) {
        _hits.clear();
        _overlaps.clear();
    }

    // Broadphase stage: may any collider of this object pass?
    bool MayPass(const btBroadphaseProxy* proxy) const;
    // The collider a result stands for, when it passes the filter.
    const ColliderRec* Accept(const btCollisionObject* object, int part) const;
    // The collider, or the body it belongs to, is one the query looks through.
    bool Skipped(ColliderId collider, BodyId body) const;

    void AddHit(const ColliderRec& c, const btVector3& point, const btVector3& normal, float distance);
    void AddOverlap(const ColliderRec& c);
    // Nearest first (ties by id); what does not fit is dropped.
    int WriteHits(std::span<RaycastHit> out);
    // Lowest ids first.
    int WriteOverlaps(std::span<ColliderId> out);

private:
    const PhysicsWorld::Impl& _impl;
    uint32_t _mask;
    QueryTriggerInteraction _triggers;
    std::span<const ColliderId> _skip; // colliders and bodies the query looks through
    std::vector<RaycastHit>& _hits;    // the world's, kept between queries so a query allocates nothing
    std::vector<ColliderId>& _overlaps;
};

template <class Callback>
struct FilteredCallback : Callback {
    QueryCollector& collector;
    explicit FilteredCallback(QueryCollector& c) : collector(c) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return collector.MayPass(proxy); }
};

} // namespace Host
