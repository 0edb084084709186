/*
 * Drives a particle emitter by hand, with fixed time steps and a placement matrix, and checks its
 * particles after each stretch. Settings are filled in first, Play starts the clock, and Simulate
 * then emits, moves, ages and removes particles. Stop and Pause differ: Stop ends emission while
 * living particles go on, and Pause holds everything where it is until Play. The tests choose
 * rates, bursts and lifetimes so that the expected counts can be worked out by hand.
 */
#include "host/render/ParticleEmitter.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

const Matrix4x4 Identity(1.0f);

TEST(ParticleEmitterTest, EmitsAtRateAndBurstsThenStopsOnce) {
    ParticleEmitter ps;
    ps.looping = false;
    ps.duration = 1.0f;
    ps.rateOverTime = 10.0f;
    ps.startLifetime = 0.5f;
    ps.bursts = {{0.0f, 5}, {0.5f, 3}};
    int stopped = 0;
    ps.onStopped = [&] { ++stopped; };
    EXPECT_FALSE(ps.IsAlive());
    ps.Play();
    ps.Simulate(0.1f, Identity);
    EXPECT_EQ(ps.Particles().size(), 5u + 1u); // the burst at 0 and one from the rate
    int most = 0;
    // Twenty more steps bring the time to 2.1 seconds, past the 1 second duration plus the 0.5
    // second life of the last particle. On the way, about five particles from the rate are alive
    // along with the three of the second burst, which gives the peak of at least 8.
    for (int i = 0; i < 20; ++i) {
        ps.Simulate(0.1f, Identity);
        most = std::max(most, int(ps.Particles().size()));
    }
    EXPECT_GE(most, 8);
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_EQ(stopped, 1);
    ps.Simulate(0.1f, Identity);
    EXPECT_EQ(stopped, 1);
    // Played again, it starts from the beginning (the burst at 0 again).
    ps.Play();
    // At 10 per second, 0.01 seconds yields a tenth of a particle, so only the burst shows.
    ps.Simulate(0.01f, Identity);
    EXPECT_EQ(ps.Particles().size(), 5u);
}

TEST(ParticleEmitterTest, LoopingBurstRepeatsAndStopLetsParticlesDie) {
    ParticleEmitter ps;
    ps.duration = 0.5f;
    ps.rateOverTime = 0.0f;
    // The life outlasts the whole test, so the particle count equals the number emitted: bursts at
    // 0, 0.5 and 1.0 seconds, two each, make 6.
    ps.startLifetime = 10.0f;
    ps.bursts = {{0.0f, 2}};
    ps.Play();
    for (int i = 0; i < 10; ++i) ps.Simulate(0.1f, Identity); // one second: two cycles plus the next start
    EXPECT_EQ(ps.Particles().size(), 6u);
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsAlive());
    ps.Simulate(0.1f, Identity);
    EXPECT_EQ(ps.Particles().size(), 6u);
    // With true the living particles are dropped at once, where the plain Stop above kept all six.
    ps.Stop(true);
    EXPECT_FALSE(ps.IsAlive());
}

TEST(ParticleEmitterTest, PauseFreezesAndMotionFollowsGravityAndPlacement) {
    ParticleEmitter ps;
    ps.rateOverTime = 0.0f;
    ps.startSpeed = 0.0f;
    // With no speed and no radius the particle starts exactly at the placement, so any movement
    // comes from gravity.
    ps.shapeRadius = 0.0f;
    ps.gravityModifier = 1.0f;
    ps.startLifetime = 5.0f;
    ps.bursts = {{0.0f, 1}};
    ps.Play();
    Matrix4x4 at(1.0f);
    at[3] = Vector4(10, 20, 30, 1);
    ps.Simulate(0.5f, at);
    ASSERT_EQ(ps.Particles().size(), 1u);
    // A copy, because later steps move the live particle and the checks need the height it had
    // here.
    const Particle p = ps.Particles()[0];
    EXPECT_NEAR(p.position.x, 10.0f, 1e-4f);
    EXPECT_LT(p.position.y, 20.0f);
    ps.Pause();
    EXPECT_FALSE(ps.IsPlaying());
    ps.Simulate(0.5f, at);
    EXPECT_EQ(ps.Particles()[0].position.y, p.position.y);
    ps.Play();
    ps.Simulate(0.5f, at);
    EXPECT_LT(ps.Particles()[0].position.y, p.position.y);
}

TEST(ParticleEmitterTest, CapAndDeterminism) {
    auto run = [] {
        ParticleEmitter ps;
        ps.maxParticles = 7;
        ps.rateOverTime = 100.0f;
        ps.seed = 42;
        ps.Play();
        // Half a second at 100 per second would give about 50 particles, so the cap of 7 decides
        // the count.
        for (int i = 0; i < 5; ++i) ps.Simulate(0.1f, Identity);
        return ps.Particles();
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), 7u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

// Particles emitted and then given their own start colour and size by a
// bulk set (the voxel debris colours each like its cell) keep them as they
// age: the life's fade starts from the particle's own, not the emitter's.
TEST(ParticleEmitterTest, ABulkSetStartColourAndSizeSurviveTheSimulation) {
    ParticleEmitter ps;
    ps.startLifetime = 2.0f;
    ps.startColor = Color(1.0f);
    ps.endColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    // A scale of 1 keeps the size constant over the life, so any change from 0.5 below would mean
    // the emitter's size had been put back.
    ps.endSizeScale = 1.0f;
    ps.rateOverTime = 0.0f;
    ps.Play();
    ps.Emit(3, Identity);
    std::vector<Particle> set(2);
    ASSERT_EQ(ps.GetParticles(set, 1), 2) << "the last two, from offset 1";
    for (Particle& p : set) {
        // The start value is what ageing fades from: 0.6 red at half life gives 0.3. Setting color
        // alone would not carry the particle's own colour through the next step.
        p.startColor = p.color = Color(0.6f, 0.4f, 0.2f, 1.0f);
        p.startSize = p.size = 0.5f;
    }
    ASSERT_EQ(ps.SetParticles(set, 1), 2);
    ps.Simulate(1.0f, Identity); // half the life
    const auto& live = ps.Particles();
    ASSERT_GE(live.size(), 3u);
    EXPECT_NEAR(live[0].color.r, 0.5f, 1e-4f) << "the emitter's white, halfway to black";
    EXPECT_NEAR(live[1].color.r, 0.3f, 1e-4f) << "its own brown, halfway to black";
    EXPECT_NEAR(live[2].color.b, 0.1f, 1e-4f);
    EXPECT_NEAR(live[1].size, 0.5f, 1e-5f);
    EXPECT_NEAR(live[0].size, ps.startSize, 1e-5f);
}

} // namespace
