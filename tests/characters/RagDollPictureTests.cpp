// The walkers of the start scene knocked over in front of the camera, drawn
// offscreen into ragdolls.png (in the temporary folder; kept when
// KESTRINE_KEEP_PNG is set): every bone comes to lie on the ground, none
// under it, and the picture shows the fallen bodies.
#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/camera/Camera.h"
#include "host/desktop/Image.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/ecs/World.h"
#include "host/render/RenderStage.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UIDrawList.h"
#include "tests/support/OffscreenStartScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

using namespace Kestrine;
using Host::Ecs::Entity;

// The checks live in a callback, where a failed ASSERT leaves just the callback. The lines after
// the call still run, and they remove the picture.
TEST(RagDollPicture, KnockedOverWalkersLieOnTheGround) {
    constexpr int kWidth = 960, kHeight = 540;
    const std::string png = (std::filesystem::temp_directory_path() / "ragdolls.png").string();
    const auto run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, 180,
        [&](Host::Engine& engine, Host::Desktop::GlRenderer& renderer, Host::Desktop::RenderTarget& target) {
            Host::Ecs::World* world = nullptr;
            ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
            Host::Camera* main = Host::Camera::Main(engine.GetScene());
            ASSERT_NE(main, nullptr);
            Host::Vector3 ahead = main->GetTransform().Forward();
            // Dropping the height and normalising again gives a direction along the ground, so a
            // tilted camera does not shorten the distance. It needs a camera that is not looking
            // straight up or down, as nothing would be left to normalise.
            ahead.y = 0;
            ahead = glm::normalize(ahead);
            const Host::Vector3 side = glm::cross(ahead, Host::Vector3(0, 1, 0));
            const Host::Vector3 eye = main->GetTransform().Position();
            // The middle of the row, 8 m in front of the camera and at ground height.
            const Host::Vector3 spot(eye.x + ahead.x * 8, 0, eye.z + ahead.z * 8);

            // Every walker stands in a row across the view and is pushed over.
            auto& objects = world->GetPool<GameObjectComp>();
            auto& ragdolls = world->GetPool<RagDollComp>();
            std::vector<Entity> walkers;
            // The walkers are gathered into a list of their own first, so the later loops run over
            // the same ones in the same order. An agent without a ragdoll or a live object is
            // passed over.
            for (Entity e : world->GetPool<AgentComp>().GetEntities())
                if (ragdolls.Has(e) && objects.Has(e) && objects.Get(e).Transform.Get()) walkers.push_back(e);
            ASSERT_GE(walkers.size(), 3u);
            for (size_t i = 0; i < walkers.size(); ++i) {
                Host::SceneObject* body = objects.Get(walkers[i]).Transform.Get();
                // Centres the row on the spot with 1.4 m between neighbours: three walkers stand
                // at -1.4, 0 and 1.4, four at -2.1, -0.7, 0.7 and 2.1.
                const float across = (static_cast<float>(i) - static_cast<float>(walkers.size() - 1) / 2) * 1.4f;
                body->GetTransform().SetPosition(spot + side * across);
                // They face the camera, so the push along ahead sends them over backwards, away
                // from it.
                body->GetTransform().SetRotation(Host::LookRotation(-ahead));
            }
            engine.RunHeadless(2);
            for (Entity e : walkers) {
                ActiveRagDollComp& push = world->GetPool<ActiveRagDollComp>().Add(e);
                // Sixty seconds outlast the frames run below, so nobody begins to stand up before
                // the bones are measured.
                push.Time = 60;
                push.Direction = ahead;
                push.Impulse = 20;
            }
            engine.RunHeadless(180);

            for (Entity e : walkers) {
                const RagDollComp& ragdoll = ragdolls.Get(e);
                ASSERT_FALSE(ragdoll.Bones.empty());
                SCOPED_TRACE(objects.Get(e).Transform->Name());
                EXPECT_LT(ragdoll.root->GetTransform().Position().y, 0.4f) << "the hips are down";
                // Each bone has to end between 5 cm below the ground, a margin for the contact,
                // and 60 cm above it. A body still standing or propped up fails on its upper
                // bones.
                for (const auto& bone : ragdoll.Bones) {
                    const float y = bone->GetTransform().Position().y;
                    EXPECT_GT(y, -0.05f) << bone->Name() << " sank into the ground";
                    EXPECT_LT(y, 0.6f) << bone->Name() << " is not lying";
                }
            }

            Host::RenderStage stage;
            stage.SetViewport(kWidth, kHeight);
            stage.SetDrawing(true);
            // The picture gets its own viewpoint, 4 m short of the row and 3.5 m up, looking down
            // at it by about 41 degrees. The scene's main camera stays as it is.
            const Host::Vector3 at = spot - ahead * 4.0f + Host::Vector3(0, 3.5f, 0);
            const Host::Quaternion look = Host::LookRotation(spot - at);
            stage.SetCameraProvider([=](Host::DrawCamera& camera, float aspect) {
                camera = Host::DrawCamera::FromPose(at, look, 60.0f, aspect);
                return true;
            });
            stage.Run(engine.GetScene(), 0.0f);
            Host::DrawList& list = stage.Frame();
            // The interface is appended to the list the stage has just filled, so this has to
            // follow Run and come before Draw.
            Host::Desktop::AppendUi(Host::UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
            renderer.Draw(list, kWidth, kHeight);
            renderer.Finish();
            const Host::Desktop::Image image = target.Read();
            ASSERT_TRUE(Host::Desktop::WritePng(png, image));
            std::cout << "ragdolls picture: " << png << "\n";
            // The pedestrians' outfit, lit or in shade.
            const int outfit = image.CountNear({0.25f, 0.45f, 0.75f, 1}, 40);
            // 960 x 540 / 400 is 1296, so about a quarter of a percent of the picture must show
            // the outfit's colour.
            EXPECT_GT(outfit, kWidth * kHeight / 400) << "no fallen bodies in the picture";
        });
    // GTEST_SKIP returns from the test, so a machine without OpenGL counts as skipped and not as
    // failed.
    if (run == Kestrine::Testing::OffscreenRun::NoOpenGl) GTEST_SKIP() << "no OpenGL here";
    EXPECT_EQ(run, Kestrine::Testing::OffscreenRun::Ran);
    // The variable merely has to exist; even an empty value keeps the picture.
    if (!std::getenv("KESTRINE_KEEP_PNG")) std::filesystem::remove(png);
}
