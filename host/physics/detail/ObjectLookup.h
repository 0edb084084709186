// Private to host/physics: from a Bullet object back to the world's records.
// Every object the world adds carries a tag in its user index and its
// record in its user pointer.
#pragma once

#include "host/physics/detail/BodyRec.h"
#include "host/physics/detail/ColliderRec.h"

namespace Host {

enum ObjectTag : int { kTagNone = 0, kTagBody = 1, kTagCollider = 2 };

inline BodyRec* BodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kTagBody ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
}
inline ColliderRec* ColliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kTagCollider ? static_cast<ColliderRec*>(o->getUserPointer()) : nullptr;
}
inline BodyId OwnerBodyId(const btCollisionObject* o) {
    if (BodyRec* b = BodyOf(o)) return b->id;
    if (ColliderRec* c = ColliderOf(o)) return c->body;
    return kNoId;
}

// Which collider of an object a contact or hit belongs to; `part` is the
// compound child (or triangle) index Bullet reports.
inline ColliderId ResolveCollider(const btCollisionObject* o, int part) {
    if (ColliderRec* c = ColliderOf(o)) return c->id;
    if (BodyRec* b = BodyOf(o)) {
        if (b->parts.empty()) return kNoId;
        if (b->parts.size() == 1 || part < 0 || part >= static_cast<int>(b->parts.size())) return b->parts[0];
        return b->parts[part];
    }
    return kNoId;
}

} // namespace Host
