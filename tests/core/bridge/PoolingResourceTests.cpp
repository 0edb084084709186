/*
 * Tests loading templates and config assets from disk and what is built on them: pools, child
 * copies and the request for the world. Content writes small JSON files to a temporary folder and
 * opens them through Resources. A path, an asset and a loaded resource all lead to the same
 * template, and the template's instance id is the pool key, so they share one pool. The game and
 * its content are built afresh for each case, with the game first because Resources needs its
 * scene.
 */
#include "GameFixture.h"
#include "core/RegisterCore.h"
#include "core/config/GameConfig.h"
#include "core/pooling/PoolableParticles.h"
#include "core/pooling/ResourceMonoBehaviour.h"
#include "core/pooling/ScriptablePrefab.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Kestrine;
using Kestrine::Testing::Game;

namespace {
// Shared by all probes, so a test sets it to zero before counting.
int unloads = 0;
class UnloadProbe : public Host::Behaviour, public IResourceMonoBehaviour {
public:
    // Declaring a copy constructor removes the implicit default one, so it is asked for here.
    UnloadProbe() = default;
    UnloadProbe(const UnloadProbe& other) : Host::Behaviour(other) {}
    void Unload() override { ++unloads; }
};

// The order of members matters: dir is read from content, and resources, declared last, is
// destroyed before the registry and the folder.
struct Content {
    ContentTest::TempContent content;
    std::filesystem::path dir = content.Root();
    Host::BehaviourRegistry registry;
    std::unique_ptr<Host::Resources> resources;
    // Behaviour types are registered and the files written before Resources is created. The Spark
    // asset names its template by a path without extension and asks for two preloaded copies.
    explicit Content(Game& game) {
        RegisterCoreBehaviours(registry);
        registry.Register<Host::ParticleSystem>("ParticleSystem");
        registry.Register<UnloadProbe>("UnloadProbe");
        Write("Effects/Spark.json", R"({ "name": "Spark", "behaviours": [
            { "type": "ParticleSystem" }, { "type": "PoolableParticles" }, { "type": "UnloadProbe" } ] })");
        Write("Assets/Spark.json", R"({ "path": "Effects/Spark", "preloadedCount": 2 })");
        Write("World/City.json", R"({ "name": "City", "behaviours": [ { "type": "MonoEntity" } ] })");
        resources = std::make_unique<Host::Resources>(game.scene, Host::ContentRoot(dir), registry);
    }
    void Write(const char* path, const char* text) { content.Write(path, text); }
};
} // namespace

// Follows one copy through the different ways of asking for it. A path that climbs out of the
// content root and an empty asset both give null.
TEST(PoolingResources, PathAndAssetFormsShareTheTemplatesPool) {
    Game game;
    Content content(game);
    Host::Resources& resources = *content.resources;
    PoolableParticles* byPath = PoolingSystem::Pool<PoolableParticles>(resources, "Effects/Spark");
    ASSERT_NE(byPath, nullptr);
    const int32_t key = byPath->GetPoolId();
    EXPECT_EQ(key, resources.LoadTemplate("Effects/Spark")->GetBehaviour<PoolableParticles>()->InstanceId());
    {
        // Captures the log for the two calls that are meant to fail.
        Host::LogCapture log;
        EXPECT_EQ(PoolingSystem::Pool<PoolableParticles>(resources, "../Effects/Spark"), nullptr);
        EXPECT_EQ(PoolingSystem::Pool<PoolableParticles>(resources, ScriptablePrefab{}), nullptr); // empty asset
    }
    // Put back so that the asset form has something to reuse. Getting the very same pointer proves
    // that both forms use one pool.
    PoolingSystem::Push(*byPath);
    ScriptablePrefab asset{Host::TemplateRef{"Effects/Spark"}};
    EXPECT_EQ(PoolingSystem::Pool<PoolableParticles>(resources, asset), byPath);

    auto loaded = resources.LoadConfig<ScriptableResource>("Assets/Spark");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ResourcePath(), "Effects/Spark");
    // The single copy is out at this point, so the pool is empty and two new ones are made.
    loaded->Load<PoolableParticles>(resources);
    EXPECT_EQ(PoolingSystem::Count(key), 2);    // filled to the preload count
    loaded->Load<PoolableParticles>(resources); // already loaded: nothing more
    // The returned copy joins the two preloaded ones, which makes three. The take at the end
    // brings the count down to two.
    PoolingSystem::Push(*byPath);
    EXPECT_EQ(PoolingSystem::Count(key), 3);
    EXPECT_NE(loaded->GetPrefab(resources, false), nullptr);
    EXPECT_FALSE(loaded->prefab.IsAlive()); // not kept without cache
    EXPECT_NE(PoolingSystem::Pool<PoolableParticles>(resources, *loaded, &game.factory->Object(), true), nullptr);
    EXPECT_EQ(PoolingSystem::Count(key), 2);
}

// The first request makes a copy as a child of the holder and later ones return that copy, so
// there is one child after two calls.
TEST(PoolingResources, ResourceBehaviourMakesOneChildCopyAndUnloadsIt) {
    Game game;
    Content content(game);
    Host::SceneObject& holder = game.scene.CreateObject("Windows");
    auto& windows = holder.AddBehaviour<ResourceMonoBehaviour>();
    windows.win.path = "Assets/Spark";
    UnloadProbe* made = windows.GetOrLoad<UnloadProbe>(*content.resources);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().Parent(), &holder);
    EXPECT_EQ(windows.GetOrLoad<UnloadProbe>(*content.resources), made);
    EXPECT_EQ(holder.ChildCount(), 1);

    // Drops any count left by other tests that ran in the same process.
    unloads = 0;
    windows.Unload();
    EXPECT_EQ(unloads, 1);
    // The reference is gone at once, but the child object itself leaves the holder in the next
    // frame.
    EXPECT_EQ(windows.Get<UnloadProbe>(), nullptr);
    game.Frame();
    EXPECT_EQ(holder.ChildCount(), 0);
    windows.Unload(); // nothing left to unload
    EXPECT_EQ(unloads, 1);
}

// A valid path gives one spawn request for the loaded template, with neither entity reuse nor
// pooling. A missing file and an empty path give no request and a log entry naming the system.
TEST(CreateWorld, RequestsTheWorldTemplateOnceOrExplainsWhyNot) {
    for (const char* path : {"World/City", "World/Missing", ""}) {
        SCOPED_TRACE(path);
        Game game;
        Content content(game);
        GameConfig config;
        config.worldPrefab.path = path;
        Host::Ecs::Systems systems(*game.world);
        systems.Add<CreateWorldSystem>();
        systems.Inject(config).Inject(*content.resources);
        // Capture starts after the content is set up, so the message found below was logged during
        // Init.
        Host::LogCapture log;
        systems.Init();
        auto& requests = game.world->GetPool<SpawnPrefabComp>();
        if (std::string(path) == "World/City") {
            // Must stop the test on failure, since the next line reads the first entity of the
            // pool.
            ASSERT_EQ(requests.GetCount(), 1);
            const SpawnPrefabComp& request = requests.Get(requests.GetEntities()[0]);
            EXPECT_EQ(request.Prefab, content.resources->LoadTemplate("World/City"));
            EXPECT_FALSE(request.ReuseEntity);
            EXPECT_FALSE(request.UsePooling);
        } else {
            EXPECT_EQ(requests.GetCount(), 0);
            EXPECT_TRUE(log.Contains("CreateWorldSystem"));
        }
    }
}
