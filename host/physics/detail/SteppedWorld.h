// Private to host/physics: Bullet's discrete world with a call between
// collision detection and the solver, where the contact hooks run.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <functional>

namespace Host {

class SteppedWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::function<void()> beforeSolve;

protected:
    void solveConstraints(btContactSolverInfo& info) override {
        if (beforeSolve) beforeSolve();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }
};

} // namespace Host
