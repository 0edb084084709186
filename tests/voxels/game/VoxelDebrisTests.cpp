// The demo city's pooled debris effect, through the game's own composition:
// one particle for every mod-th removed cell, within the system's budget,
// where the cell was and in its colour; and on the debris of a hit on a
// parked car, a material it is given lasts until it goes back to its pool,
// which gives it the material it had before.
#include "core/bridge/MonoEntity.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/pooling/PoolingSystem.h"
#include "host/content/Resources.h"
#include "host/render/Material.h"
#include "host/scene/Scene.h"
#include "tests/support/StartScene.h"
#include "voxels/game/PoolableVoxelParticlesSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kestrine;

// Hits the car to get a real debris effect, overrides its material twice, and runs frames until
// the effect is switched off, which is how a return to the pool shows.
TEST(VoxelDebris, AMaterialOverrideLastsUntilTheDebrisGoesBackToItsPool) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Scene& scene = app.engine.GetScene();
        const auto frame = [&] { app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta); };
        Host::SceneObject* car = scene.FindObject("Parked Police 6");
        ASSERT_NE(car, nullptr);
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world));
        ApplyDestructionComp& request =
            world->GetPool<ApplyDestructionComp>().Add(car->GetBehaviour<MonoEntity>()->Entity());
        request.point = car->GetTransform().Position() + Host::Vector3(0, 0.8f, 0);
        request.radius = 0.8f;

        PoolableVoxelParticlesSystem* debris = nullptr;
        // The debris may take some frames to appear after the request. Pooled effects without
        // particles are passed over, and if several have some in the same frame the last one found
        // is used.
        for (int i = 0; i < 30 && !debris; ++i) {
            frame();
            for (auto* effect : scene.FindAll<PoolableVoxelParticlesSystem>())
                if (effect->ParticleSystem() && effect->ParticleSystem()->emitter.ParticleCount() > 0) debris = effect;
        }
        ASSERT_NE(debris, nullptr) << "the hit made no debris";
        Host::ParticleSystem* particles = debris->ParticleSystem();
        // Read before the first override, as it is the value the pool must bring back.
        const Host::MaterialPtr original = particles->SharedMaterial();
        auto glow = std::make_shared<Host::Material>("Glow", Host::Color(1.0f, 0.5f, 0.0f, 1.0f));
        auto dim = std::make_shared<Host::Material>("Dim", Host::Color(0.2f));
        debris->OverrideMaterial(glow);
        debris->OverrideMaterial(dim); // the first override's original is the one kept
        EXPECT_EQ(particles->SharedMaterial(), dim);

        // The handle tells a pooled object from a destroyed one: going back to the pool must leave
        // the object alive and inactive.
        const Host::ObjectHandle handle = debris->Object().Handle();
        for (int i = 0; i < 900 && debris->Object().ActiveSelf(); ++i) frame();
        ASSERT_TRUE(handle.IsAlive());
        EXPECT_FALSE(debris->Object().ActiveSelf()) << "the debris did not go back to its pool";
        // Had the second override saved the material it replaced, this would be glow.
        EXPECT_EQ(particles->SharedMaterial(), original);
    });
}

// Plays a list of cells on a pooled effect with its own mod, budget and count of live particles,
// once with the identity matrix and once with a moved, turned and scaled one.
TEST(VoxelDebris, PlayGivesEveryModthCellAParticleWhereItWasWithinTheBudget) {
    Testing::WithStartScene([](Host::AppContext& app) {
        struct Case {
            const char* name;
            // The live count is how many particles exist before Play and so take up part of max.
            int cells, mod, max, live;
            std::vector<int> emitted; // the cells that get a particle, in order
        };
        // Ten cells with a mod of 3 make three whole groups, so cells 0, 3 and 6 emit and cell 9
        // does not. With 45 of 50 particles live there is room for 5, and with 50 for none.
        const Case cases[] = {
            {"every third cell", 10, 3, 600, 0, {0, 3, 6}},
            {"up to the budget", 10, 1, 50, 45, {0, 1, 2, 3, 4}},
            {"at the budget", 10, 1, 50, 50, {}},
            {"no cells", 0, 1, 600, 0, {}},
        };
        // Applied from right to left: scale, turn, move. The cell at (2, 0, 1), offset to (1.5,
        // -0.5, 0.5), shrinks to (0.1875, -0.0625, 0.0625), turns to (0.0625, -0.0625, -0.1875)
        // and lands at (10.0625, 0.9375, -4.1875).
        const Host::Matrix4x4 moved = glm::translate(Host::Matrix4x4(1.0f), Host::Vector3(10, 1, -4)) *
                                      glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), Host::Vector3(0, 1, 0))) *
                                      glm::scale(Host::Matrix4x4(1.0f), Host::Vector3(0.125f));
        for (const Case& c : cases)
            for (const bool identity : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (identity ? ", unmoved object" : ", moved object"));
                auto* debris =
                    PoolingSystem::Pool<PoolableVoxelParticlesSystem>(app.resources, "Templates/Core/VoxelDebris");
                ASSERT_NE(debris, nullptr);
                Host::ParticleEmitter& emitter = debris->ParticleSystem()->emitter;
                const int max = emitter.maxParticles;
                emitter.Clear();
                emitter.maxParticles = c.max;
                debris->mod = c.mod;
                // Emitted after the clear and before Play, so these fill the first places in the
                // particle list.
                if (c.live > 0) emitter.Emit(c.live, Host::Matrix4x4(1.0f));
                std::vector<VoxelEngine::VoxelData> cells;
                // Position and red both change with the index, so a particle shows which cell it
                // came from. The highest red, 20 * 9 = 180, still fits in a byte.
                for (int i = 0; i < c.cells; ++i)
                    cells.push_back({Host::Vector3(2 + i, 0, 1), {static_cast<uint8_t>(20 * i), 100, 200, 255}});
                const Host::Matrix4x4 m = identity ? Host::Matrix4x4(1.0f) : moved;
                EXPECT_EQ(debris->Play(cells, m), static_cast<int>(c.emitted.size()));
                // Has to stop the test on a mismatch, since the loop below indexes the particles
                // by the expected count.
                ASSERT_EQ(emitter.ParticleCount(), c.live + static_cast<int>(c.emitted.size()));
                for (size_t k = 0; k < c.emitted.size(); ++k) {
                    const Host::Particle& p = emitter.Particles()[static_cast<size_t>(c.live) + k];
                    const VoxelEngine::VoxelData& cell = cells[static_cast<size_t>(c.emitted[k])];
                    const Host::Vector3 at =
                        Host::MultiplyPoint(m, PoolableVoxelParticlesSystem::Offset + cell.Position);
                    EXPECT_NEAR(glm::distance(p.position, at), 0.0f, 1e-4f) << "cell " << c.emitted[k];
                    EXPECT_NEAR(p.startColor.r, cell.Color.r / 255.0f, 1e-3f);
                }
                // Size and rotation are held by the emitter, not read per particle, so they are
                // compared only when the play emitted something.
                if (!c.emitted.empty()) {
                    const float size = identity ? 1.0f : 0.125f;
                    EXPECT_NEAR(glm::distance(emitter.startSize3, Host::Vector3(size)), 0.0f, 1e-5f);
                    EXPECT_NEAR(emitter.startRotation3.y, identity ? 0.0f : 90.0f, 1e-3f) << "Euler angles";
                }
                // Checks against plain numbers, without the Offset constant used above, so a
                // changed offset is noticed. It needs no live particles, as the first in the list
                // would otherwise be one of those.
                if (identity && !c.emitted.empty() && c.live == 0) {
                    const Host::Vector3 first = emitter.Particles()[0].position; // of the cell at (2, 0, 1)
                    EXPECT_NEAR(glm::distance(first, Host::Vector3(1.5f, -0.5f, 0.5f)), 0.0f, 1e-5f);
                }
                // The pool may hand the same effect to the next round, so its particles, budget
                // and mod are put back before it is returned.
                emitter.Clear();
                emitter.maxParticles = max;
                debris->mod = 1;
                debris->PushToPool();
            }
    });
}
