/*
 * Drives Systems through its whole cycle over one World: systems and cleaners are added, objects
 * are injected, then Init, Run and Destroy are called in that order. The small system classes
 * implement just the stages a test needs, and results are read back from a shared journal, from
 * captured log text or from the state of the world. A failure in Init reaches the caller, while
 * one in Run is logged unless rethrow is switched on.
 */
#include "host/ecs/Systems.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Host::Ecs;

namespace {
struct Frame {};
struct Config {
    int Value = 0;
};
// Not passed to Inject by any test, so Get has to throw for it and TryGet has to return null.
struct NeverOffered {};

// Records every step it takes into a shared journal.
class Recorder : public IPreInitSystem,
                 public IInitSystem,
                 public IRunSystem,
                 public IDestroySystem,
                 public IPostDestroySystem {
public:
    Recorder(std::vector<std::string>& journal, std::string tag) : _journal(journal), _tag(std::move(tag)) {}
    void PreInit(Systems&) override { _journal.push_back("pre " + _tag); }
    void Init(Systems&) override { _journal.push_back("init " + _tag); }
    void Run(Systems&) override { _journal.push_back("run " + _tag); }
    void Destroy(Systems&) override { _journal.push_back("destroy " + _tag); }
    void PostDestroy(Systems&) override { _journal.push_back("post " + _tag); }

private:
    // Held by reference so that several recorders interleave in one list; the vector must outlive
    // the calls made on the systems.
    std::vector<std::string>& _journal;
    std::string _tag;
};

// Implements the run stage alone, so Init succeeds and the exception first appears during a frame.
class Thrower : public IRunSystem {
public:
    void Run(Systems&) override { throw std::runtime_error("boom"); }
};

class AsksForMissing : public IInitSystem {
public:
    void Init(Systems& systems) override { systems.Get<NeverOffered>(); }
};

class ReadsConfig : public IInitSystem {
public:
    void Init(Systems& systems) override { Seen = systems.Get<Config>().Value; }
    int Seen = 0;
};
} // namespace

TEST(EcsSystems, StepsRunInOrderAndTeardownInReverse) {
    World world;
    std::vector<std::string> journal;
    Systems systems(world);
    systems.Add(std::make_unique<Recorder>(journal, "a"), "A").Add(std::make_unique<Recorder>(journal, "b"), "B");
    systems.Init();
    systems.Run();
    systems.Destroy();
    systems.Destroy(); // once only
    // A stage finishes for both systems before the next stage starts, so "pre b" precedes "init
    // a". Both teardown stages go from b back to a.
    EXPECT_EQ(journal, (std::vector<std::string>{"pre a", "pre b", "init a", "init b", "run a", "run b", "destroy b",
                                                 "destroy a", "post b", "post a"}));
}

TEST(EcsSystems, ThrowingSystemIsLoggedAndTheNextStillRuns) {
    World world;
    std::vector<std::string> journal;
    Systems systems(world);
    systems.Add<Thrower>();
    systems.Add(std::make_unique<Recorder>(journal, "after"), "After");
    // Added last, so its effect on the entity shows that the run got past the throwing system to
    // the end of the list.
    systems.DelHere<Frame>();
    systems.Init();
    Entity e = world.NewEntity();
    world.GetPool<Frame>().Add(e);

    // Capturing starts after Init, so the single expected error can come from nothing but the run.
    Host::LogCapture log;
    systems.Run();
    EXPECT_TRUE(log.Contains("Thrower"));
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 1);
    EXPECT_EQ(journal.back(), "run after");
    EXPECT_FALSE(world.IsEntityAlive(e)); // the cleaner at the end ran

    systems.SetRethrow(true);
    EXPECT_THROW(systems.Run(), std::runtime_error);
}

TEST(EcsSystems, MissingOfferedObjectFailsAtInitNamingTypeAndSystem) {
    World world;
    Systems systems(world);
    systems.Add<AsksForMissing>();
    // Caught by hand because the message itself is checked, which EXPECT_THROW would not allow.
    try {
        systems.Init();
        FAIL() << "Init should fail";
    } catch (const std::logic_error& error) {
        std::string text = error.what();
        EXPECT_NE(text.find("NeverOffered"), std::string::npos) << text;
        EXPECT_NE(text.find("AsksForMissing"), std::string::npos) << text;
    }
}

TEST(EcsSystems, OfferedObjectsAndPoolsReachSystems) {
    World world;
    Config config{5};
    Systems systems(world);
    auto reader = std::make_unique<ReadsConfig>();
    // Taken before the move hands ownership to Systems; it stays usable as long as the system is
    // kept there.
    ReadsConfig* raw = reader.get();
    systems.Add(std::move(reader)).Inject(config);
    systems.Init();
    EXPECT_EQ(raw->Seen, 5);
    EXPECT_EQ(systems.GetName(0), "ReadsConfig");
    EXPECT_EQ(&systems.GetPool<Config>(), &world.GetPool<Config>());
    EXPECT_EQ(systems.TryGet<NeverOffered>(), nullptr);
}

TEST(EcsSystems, CleanerRemovesItsComponentEverywhere) {
    World world;
    Systems systems(world);
    systems.DelHere<Frame>();
    EXPECT_EQ(systems.GetName(0), "Cleaner<Frame>");
    systems.Init();
    Entity only = world.NewEntity();
    Entity kept = world.NewEntity();
    world.GetPool<Frame>().Add(only);
    world.GetPool<Frame>().Add(kept);
    // The second component is what keeps this entity alive once the cleaner has taken its Frame.
    world.GetPool<Config>().Add(kept);
    Filter& frames = world.GetFilter<Inc<Frame>>();
    systems.Run();
    EXPECT_FALSE(world.IsEntityAlive(only));
    EXPECT_TRUE(world.IsEntityAlive(kept));
    EXPECT_EQ(frames.GetEntitiesCount(), 0);
}
