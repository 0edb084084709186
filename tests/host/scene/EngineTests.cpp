/*
 * Runs whole engines and checks the frame order, failing stages, the headless loop and shutdown.
 * Stages and a probe behaviour write to one shared list, so the order of its lines shows the order
 * of the calls. Destruction requested during or before a frame shows up after rendering, and
 * shutdown or the engine's destructor brings the remaining awake objects to their OnDestroy.
 */
#include "Recorder.h"

#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;
using Lines = std::vector<std::string>;

namespace {

struct Probe : Behaviour {
    Lines* log = nullptr;
    bool routineStarted = false;
    bool destroyAsked = false;
    void Start() override {
        // The list is passed as a parameter because a coroutine copies its parameters into its own
        // frame. A capture would live in this temporary lambda, which is gone by the time the
        // routine resumes.
        StartRoutine([](Lines* out) -> Routine {
            for (;;) {
                // Waiting comes first, so starting the routine logs nothing by itself.
                co_await NextFrame{};
                out->push_back("routine");
            }
        }(log));
    }
    void FixedUpdate() override { log->push_back("FixedUpdate"); }
    void Update() override { log->push_back("Update"); }
    void LateUpdate() override { log->push_back("LateUpdate"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
    void OnApplicationQuit() override { log->push_back("OnApplicationQuit"); }
};

} // namespace

TEST(Engine, FrameContractOrder) {
    Lines log;
    Engine engine;
    engine.AddStage(FramePhase::Input, "input", [&](Engine&) { log.push_back("input"); });
    engine.AddStage(FramePhase::Simulate, "physics", [&](Engine&) { log.push_back("simulate"); });
    engine.AddStage(FramePhase::Interpolate, "poses", [&](Engine&) { log.push_back("interpolate"); });
    engine.AddStage(FramePhase::Render, "render", [&](Engine&) { log.push_back("render"); });
    SceneObject& object = engine.GetScene().CreateObject("P");
    object.AddBehaviour<Probe>().log = &log;

    // A first frame lets Start run and the routine reach its wait, so the frame measured below is
    // a plain one.
    engine.RunFrame(0.02);
    log.clear();
    engine.GetScene().Destroy(object);
    engine.RunFrame(0.04); // two physics steps
    // The 0.04 s frame holds two steps of 0.02 s, and the simulate stage follows each FixedUpdate
    // instead of running once after both. The routine resumes between Update and LateUpdate, and
    // the destroy waits until after render.
    EXPECT_EQ(log, (Lines{"input", "FixedUpdate", "simulate", "FixedUpdate", "simulate", "interpolate", "Update",
                          "routine", "LateUpdate", "render", "OnDestroy"}));
}

TEST(Engine, StageFailuresAreLoggedAndTheFrameGoesOn) {
    Engine engine;
    // Has to exist before the frame runs to catch the line about the failed stage.
    LogCapture capture;
    bool rendered = false;
    engine.AddStage(FramePhase::Input, "bad input", [](Engine&) { throw std::runtime_error("no device"); });
    engine.AddStage(FramePhase::Render, "render", [&](Engine&) { rendered = true; });
    engine.RunFrame(0.016);
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(capture.Contains("Stage bad input failed: no device"));
}

TEST(Engine, HeadlessRunQuitAndSummary) {
    Lines log;
    Engine engine;
    engine.GetScene().CreateObject("P").AddBehaviour<Probe>().log = &log;
    engine.AddSummaryProvider([](std::vector<std::string>& lines) { lines.push_back("probe: ok"); });
    int frames = 0;
    engine.AddStage(FramePhase::Render, "count", [&](Engine& e) {
        // The request comes from inside the fifth frame, which still counts: the run returns 5,
        // well short of its limit of 100.
        if (++frames == 5) e.RequestQuit();
    });
    EXPECT_EQ(engine.RunHeadless(100), 5);
    EXPECT_EQ(engine.GetTime().FrameCount(), 5);
    // The engine's own lines come first, and lines from providers follow.
    EXPECT_EQ(engine.Summary(), (Lines{"frames run: 5", "objects alive: 1", "probe: ok"}));

    bool hooked = false;
    engine.AddQuitHook([&] { hooked = true; });
    engine.Shutdown();
    EXPECT_TRUE(hooked);
    // Earlier frames filled the log, so just the last two lines are compared: quit is announced
    // while the object still exists, then it is destroyed.
    EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"OnApplicationQuit", "OnDestroy"}));
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0);
    EXPECT_EQ(engine.Tasks().Count(), 0);
    engine.Shutdown(); // idempotent
}

TEST(Engine, SceneTeardownRunsOnDestroyForEverything) {
    Lines log;
    {
        // The inner scope makes the engine's destructor run before the log is checked; the log
        // sits outside so that it outlives the engine.
        Engine engine;
        SceneObject& root = engine.GetScene().CreateObject("Root");
        engine.GetScene().CreateObject("Child", &root).AddBehaviour<SceneTest::Recorder>(log, "child");
        engine.GetScene().CreateTemplate("T").AddBehaviour<SceneTest::Recorder>(log, "template");
        log.clear();
    }
    // The template's recorder never awoke, so it gets no OnDisable or OnDestroy, while the child
    // under Root gets both.
    EXPECT_EQ(log, (Lines{"child.OnDisable", "child.OnDestroy"}));
}
