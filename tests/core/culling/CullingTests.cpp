/*
 * Puts three culling behaviours through engine frames and checks what each one switches on its
 * object: a body's kinematic flag, particle playback with the child renderers, or shadow casting.
 * The fixture installs a render stage with a fixed camera, so a test changes visibility by moving
 * objects. After a move two frames run before the state is read, whereas disabling a behaviour has
 * to take effect at once. The service locator is shared global state, so it is cleared around each
 * test.
 */
#include "core/camera/CameraRig.h"
#include "core/culling/CarCulling.h"
#include "core/culling/ParticleSystemCulling.h"
#include "core/culling/ShadowCasterCulling.h"
#include "core/runner/ServiceLocator.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;

namespace {

// The camera stands at the origin and looks along +z: z = 20 is in view,
// z = -20 behind it.
struct Culling : ::testing::Test {
    Host::Engine engine;
    // Refers into the engine above, so the engine has to be declared first: members are
    // initialised in order of declaration.
    Host::Scene& scene = engine.GetScene();
    Host::RenderStage stage;
    // Registered by address in the tests that need it. TearDown empties the locator before this
    // member is destroyed.
    CameraRig rig;
    const Vector3 seen{0, 0, 20}, unseen{0, 0, -20};

    void SetUp() override {
        ServiceLocator::Clear();
        stage.SetCameraProvider([](Host::DrawCamera& camera, float aspect) {
            camera = Host::DrawCamera::FromPose(Vector3(0.0f), Host::IdentityQuaternion(), 60.0f, aspect);
            return true;
        });
        stage.Install(engine);
    }
    void TearDown() override { ServiceLocator::Clear(); }
    void Frame(int count = 1) {
        // The double literal matters: 1 / 60 in integers would be a step of 0.
        for (int i = 0; i < count; ++i) engine.RunFrame(1.0 / 60);
    }
    Host::SceneObject& At(const char* name, Vector3 at) {
        Host::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        return o;
    }
};

} // namespace

TEST_F(Culling, ACarIsKinematicOutOfViewByWhereItIsNowAndDynamicWhenCullingStops) {
    Host::SceneObject& car = At("Car", seen);
    Host::Rigidbody& body = car.AddBehaviour<Host::Rigidbody>();
    CarCulling& culling = car.AddBehaviour<CarCulling>();
    culling.rigidbody = car.GetHandle<Host::Rigidbody>();
    Frame(2);
    EXPECT_FALSE(body.IsKinematic());
    // Driven away behind the camera after the group was made.
    car.GetTransform().SetPosition(unseen);
    Frame(2);
    EXPECT_TRUE(body.IsKinematic());
    // This is (5, 0, 50), a place the car has not been before, so turning dynamic again shows that
    // the current position counts.
    car.GetTransform().SetPosition(seen + Vector3(5, 0, 30));
    Frame(2);
    EXPECT_FALSE(body.IsKinematic());
    car.GetTransform().SetPosition(unseen);
    Frame(2);
    ASSERT_TRUE(body.IsKinematic());
    culling.SetEnabled(false);
    // No frame runs between disabling and this check, so the body has to be released inside
    // SetEnabled itself.
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_FALSE(culling.Group()->Enabled());
}

TEST_F(Culling, AnEffectStartsCullingOnceTheRigIsThereAndPausesWithItsRenderersOutOfView) {
    Host::SceneObject& effect = At("Smoke", unseen);
    Host::ParticleSystem& particles = effect.AddBehaviour<Host::ParticleSystem>();
    Host::MeshRenderer& puff = scene.CreateObject("Puff", &effect).AddBehaviour<Host::MeshRenderer>();
    ParticleSystemCulling& culling = effect.AddBehaviour<ParticleSystemCulling>();
    particles.Play();
    Frame(2);
    EXPECT_FALSE(culling.IsInit()) << "no camera rig yet";
    EXPECT_TRUE(particles.IsPlaying());
    // The rig arrives after the effect has run two frames, so a single lookup at the start would
    // not be enough.
    ServiceLocator::Reg(&rig);
    Frame(2);
    ASSERT_TRUE(culling.IsInit());
    EXPECT_TRUE(particles.IsPaused());
    EXPECT_FALSE(puff.Enabled());
    // The sphere stays where the effect stood: moving it changes nothing.
    effect.GetTransform().SetPosition(seen);
    Frame(2);
    EXPECT_TRUE(particles.IsPaused());
    culling.SetEnabled(false);
    EXPECT_TRUE(particles.IsPlaying());
    EXPECT_TRUE(puff.Enabled());
}

TEST_F(Culling, APropCastsNoShadowsOutOfViewAndAllAgainWhenCullingStops) {
    ServiceLocator::Reg(&rig);
    Host::SceneObject& prop = At("Crate", unseen);
    Host::MeshRenderer& body = prop.AddBehaviour<Host::MeshRenderer>();
    Host::MeshRenderer& lid = scene.CreateObject("Lid", &prop).AddBehaviour<Host::MeshRenderer>();
    ShadowCasterCulling& culling = prop.AddBehaviour<ShadowCasterCulling>();
    // The lid starts with shadows off so that untouched and written flags can be told apart. Its
    // earlier value is not remembered: coming into view turns it on along with the body.
    lid.castShadows = false;
    // Out of view from the start is no change: nothing is applied.
    Frame(2);
    EXPECT_TRUE(culling.IsInit());
    EXPECT_TRUE(body.castShadows);
    EXPECT_FALSE(lid.castShadows);
    // The sphere follows the prop.
    prop.GetTransform().SetPosition(seen);
    Frame(2);
    EXPECT_TRUE(body.castShadows);
    EXPECT_TRUE(lid.castShadows);
    prop.GetTransform().SetPosition(unseen);
    Frame(2);
    EXPECT_FALSE(body.castShadows);
    EXPECT_FALSE(lid.castShadows);
    culling.SetEnabled(false);
    EXPECT_TRUE(body.castShadows);
    EXPECT_TRUE(lid.castShadows);
}
