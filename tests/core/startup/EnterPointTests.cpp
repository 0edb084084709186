/*
 * Drives the start-up object through real engine frames, with its surroundings replaced by lambdas
 * that write each step to a recorder. Start fills the sequence and activates the object, which may
 * already finish the whole start-up if nothing has to be waited for; Frames then advances the
 * recorder's frame number, the pending window callback and the engine together. The tests compare
 * the recorded steps, the frame of the gameplay window and the log. Services go into the static
 * locator, so it must be cleared between two starts.
 */
#include "core/config/GameConfig.h"
#include "core/runner/ServiceLocator.h"
#include "core/startup/EnterPoint.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Kestrine;

constexpr double Delta = 1.0 / 60.0;
constexpr int64_t KitFlag = -2; // ask the kit's own flag

// The first frame whose summed frame time reaches the timeout, summed as the
// start-up object sums it.
int64_t TimeoutFrame(float timeout) {
    float timer = 0;
    int64_t frame = 0;
    while (timer < timeout) {
        // The step is narrowed to float before each addition so that rounding builds up the same
        // way; dividing the timeout by the step could land on a neighbouring frame.
        timer += static_cast<float>(Delta);
        ++frame;
    }
    return frame;
}

struct Recorder {
    std::vector<std::string> steps;
    int64_t frame = 0;
    void Add(std::string step) { steps.push_back(std::move(step)); }
    bool Has(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
};

struct RecordingService : IInitializableService {
    RecordingService(Recorder& recorder, std::string name) : recorder(recorder), name(std::move(name)) {}
    void Initialize() override {
        // Reads the config through the locator, so GameConfig must be registered before the
        // services are initialised. The penalty in the step text shows which police config was in
        // force at that moment.
        auto* config = ServiceLocator::Get<GameConfig>();
        recorder.Add("init " + name + " penalty " + std::to_string(config->policeConfig.moneyPenalty));
    }
    Recorder& recorder;
    std::string name;
};
struct FirstService : RecordingService {
    using RecordingService::RecordingService;
};
struct SecondService : RecordingService {
    using RecordingService::RecordingService;
};
// Has no Initialize, so it is registered but leaves no step in the recorder.
struct PlainService {};

class EnterPointTest : public testing::Test {
protected:
    // windowFrames: frames until the transition window reports it is shown
    // (0 at once, -1 no window); kitFrame: first frame the kit is ready (-1 never).
    void Start(int windowFrames, int64_t kitFrame, std::optional<float> timeout = {}) {
        // The readiness lambda reads this member at call time, so it must be set before the object
        // is activated.
        _kitFrame = kitFrame;
        // The order of this list is the registration order, and the tests expect initialisation to
        // follow it: first, then second.
        _sequence.services = {
            {"GameConfig", [](StartupContext& c) { ServiceLocator::Reg<GameConfig>(&c.gameConfig); }},
            {"FirstService",
             [this](StartupContext& c) {
                 ServiceLocator::Reg<FirstService>(&c.Keep(std::make_shared<FirstService>(_recorder, "first")));
             }},
            {"PlainService",
             [](StartupContext& c) { ServiceLocator::Reg<PlainService>(&c.Keep(std::make_shared<PlainService>())); }},
            {"SecondService",
             [this](StartupContext& c) {
                 ServiceLocator::Reg<SecondService>(&c.Keep(std::make_shared<SecondService>(_recorder, "second")));
             }},
        };
        // Returns false when there is no window, and then never calls onShown. With 0 frames
        // onShown runs inside this call; otherwise it is parked with a countdown that Frames works
        // off.
        _sequence.showTransitionWindow = [this, windowFrames](StartupContext&, std::function<void()> onShown) {
            _recorder.Add("transition window");
            if (windowFrames < 0) return false;
            if (windowFrames == 0)
                onShown();
            else
                _pendingShown = {windowFrames, std::move(onShown)};
            return true;
        };
        _sequence.postSound = [this](StartupContext&, std::string_view id) { _recorder.Add(std::string(id)); };
        // A negative frame means never; any other value makes the kit ready from that frame on,
        // with frame 0 being the activation in Start.
        _sequence.isKitInitialized = [this] { return _kitFrame >= 0 && _recorder.frame >= _kitFrame; };
        _sequence.createEcsSystems = [this](StartupContext& c) {
            _recorder.Add("systems penalty " + std::to_string(c.gameConfig.policeConfig.moneyPenalty));
        };
        _sequence.showGameplayWindow = [this](StartupContext&) {
            _recorder.Add("gameplay window");
            _loadedFrame = _recorder.frame;
        };
        // Taken anew on each start, because a test may have replaced the engine since the last
        // one.
        _sequence.engine = _engine.get();
        // Without the lambda the readiness has to come from the kit set in the sequence.
        if (kitFrame == KitFlag) _sequence.isKitInitialized = nullptr;
        // Created inactive, so that adding the behaviour does not wake it before the sequence and
        // the timeout are in place.
        Host::SceneObject& object = _engine->GetScene().CreateObject("EnterPoint", nullptr, false);
        auto& enterPoint = object.AddBehaviour<EnterPoint>();
        enterPoint.UseSequence(_sequence);
        // An empty optional leaves the component's own default, which the tests expect to be 5
        // seconds.
        if (timeout) enterPoint.timeout = *timeout;
        _object = object.Handle();
        object.SetActive(true); // Awake: the object is created
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Counts up before the engine runs, so the first frame run here is 1 and whatever
            // happens inside Start is recorded as frame 0.
            ++_recorder.frame;
            // The countdown moves only while a callback is parked. The exchange empties the slot
            // before the call, so the callback runs once. With 10 window frames, nine calls leave
            // the counter at 1 and the tenth frame fires it, ahead of that frame's engine run.
            if (_pendingShown.second && --_pendingShown.first == 0) std::exchange(_pendingShown.second, {})();
            _engine->RunFrame(Delta);
        }
    }

    void SetUp() override { _sequence.prefs = _prefs.get(); }

    // The locator is static and would otherwise keep pointers to this test's services, and the
    // next registration of the same types would throw.
    void TearDown() override { ServiceLocator::Clear(); }

    Recorder _recorder;
    std::unique_ptr<Host::Prefs> _prefs = Host::Prefs::Open(":memory:");
    StartupSequence _sequence;
    // Members are destroyed in reverse order, so the engine and its scene go before the sequence,
    // the prefs and the recorder declared above.
    std::unique_ptr<Host::Engine> _engine = std::make_unique<Host::Engine>();
    Host::ObjectHandle _object;
    int64_t _kitFrame = -1;
    // Stays -1 until the gameplay window is shown, so a start-up that never finishes cannot pass
    // for one that ended on frame 0.
    int64_t _loadedFrame = -1;
    std::pair<int, std::function<void()>> _pendingShown;
};

TEST_F(EnterPointTest, RunsTheStepsInOrderAndInitialisesInRegistrationOrder) {
    Host::LogCapture log;
    Start(0, 0);
    Frames(2);
    // The sound is silenced before the services initialise and reset only once the systems exist.
    // The penalty of 100 is the value in force when no remote config is delivered.
    const std::vector<std::string> expected = {
        "transition window",   "MASTER_VOLUME_SILENCE", "init first penalty 100", "init second penalty 100",
        "systems penalty 100", "MASTER_VOLUME_RESET",   "gameplay window"};
    EXPECT_EQ(_recorder.steps, expected);
    EXPECT_EQ(log.Count(Host::LogLevel::Info) > 0, true);
    EXPECT_EQ(_engine->TargetFrameRate(), 60);
    EXPECT_TRUE(_object.IsDestroyed());
    // The registered services must outlive the start-up object, which is already destroyed here.
    EXPECT_NE(ServiceLocator::Get<PlainService>(), nullptr);
}

TEST_F(EnterPointTest, TheKitWaitEndsWhenReadyOrAtTheTimeoutInFrameTime) {
    struct Case {
        const char* name;
        int64_t kitFrame;
        std::optional<float> timeout;
        int64_t loadedFrame; // frame of the gameplay window
        const char* message;
    };
    // The last row makes the kit ready on the very frame the timeout is reached, and the timeout
    // wins. The first row finishes inside Start, hence frame 0.
    const Case cases[] = {
        {"ready at once", 0, {}, 0, "Ombrix initialized"},
        {"ready after a delay", 30, {}, 30, "Ombrix initialized"},
        {"never ready", -1, {}, TimeoutFrame(5), "Initialization timeout"},
        {"never ready, scene timeout", -1, 0.5f, TimeoutFrame(0.5f), "Initialization timeout"},
        {"ready on the timeout frame", TimeoutFrame(0.5f), 0.5f, TimeoutFrame(0.5f), "Initialization timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host::LogCapture log;
        // Each case registers the same types again, which throws unless the previous case's
        // entries are gone.
        ServiceLocator::Clear();
        _engine = std::make_unique<Host::Engine>(); // the scene loads before the first frame
        _recorder = {};
        _loadedFrame = -1;
        Start(0, c.kitFrame, c.timeout);
        // The longest wait, 5 seconds at 60 frames a second, takes about 300 frames; the rest
        // would reveal a second timeout message.
        Frames(400);
        EXPECT_EQ(_loadedFrame, c.loadedFrame);
        EXPECT_NE(log.Text().find(c.message), std::string::npos);
        // The second search starts one character past the first hit. If there was no hit it starts
        // at 0 and again finds nothing, so one check serves all cases.
        const auto first = log.Text().find("Initialization timeout");
        EXPECT_EQ(log.Text().find("Initialization timeout", first == std::string::npos ? 0 : first + 1),
                  std::string::npos); // at most once
        EXPECT_EQ(log.Text().find("Ombrix initialized") != std::string::npos,
                  std::string(c.message) == "Ombrix initialized");
    }
}

TEST_F(EnterPointTest, WaitsForTheTransitionWindowAndGoesOnWithoutOne) {
    Start(10, 0);
    // One frame short of the window's ten, so the callback is still parked.
    Frames(9);
    EXPECT_FALSE(_recorder.Has("gameplay window"));
    Frames(2);
    EXPECT_TRUE(_recorder.Has("gameplay window"));

    // Called by hand to empty the locator for a second start in the same test. It only clears, so
    // the regular call afterwards does no harm.
    TearDown();
    _recorder = {};
    Host::LogCapture log;
    Start(-1, 0);
    Frames(2);
    EXPECT_TRUE(log.Contains("no transition window could be shown"));
    EXPECT_TRUE(_recorder.Has("gameplay window"));
}

TEST_F(EnterPointTest, TheRemotePoliceConfigAppliesBeforeAnyInitialisation) {
    Host::Ombrix kit; // ready at once
    // Each table has four entries, one per star level, which is what makes the record complete
    // enough to be accepted. The penalty of 40 differs from the usual 100, so the steps show which
    // config was used.
    kit.SetRemoteConfigJson(R"({"police": {"wantedConfigsByStars": [{}, {}, {}, {}],
        "wantedScoresByStar": [{}, {}, {}, {}], "manVisorConfigsByStar": [{}, {}, {}, {}],
        "carVisorConfigsByStar": [{}, {}, {}, {}], "moneyPenalty": 40}})");
    _sequence.kit = &kit; // the sequence's kit, read by the remote police configuration
    Host::LogCapture log;
    Start(0, KitFlag);
    Frames(3);
    EXPECT_TRUE(_recorder.Has("init first penalty 40"));
    EXPECT_TRUE(_recorder.Has("systems penalty 40"));
    EXPECT_FALSE(log.Contains("police config is incomplete")) << log.Text();
    TearDown();
    // The kit is a local that dies with this test body while the fixture's sequence lives on, so
    // the pointer must not stay behind.
    _sequence.kit = nullptr;
}

TEST_F(EnterPointTest, AShortDesignersPoliceConfigIsKeptAndLoggedAsAnError) {
    Host::Ombrix kit; // delivers a record with three entries a table: refused
    kit.SetRemoteConfigJson(R"({"police": {"wantedConfigsByStars": [{}, {}, {}],
        "wantedScoresByStar": [{}, {}, {}], "manVisorConfigsByStar": [{}, {}, {}],
        "carVisorConfigsByStar": [{}, {}, {}], "moneyPenalty": 40}})");
    _sequence.kit = &kit;
    Host::LogCapture log;
    Start(0, KitFlag); // no asset: the designers' record is a new one, without tables
    Frames(3);
    // A refused record is dropped as a whole: its penalty of 40 is not taken over either.
    EXPECT_TRUE(_recorder.Has("systems penalty 100"));
    EXPECT_TRUE(log.Contains("wantedConfigsByStars has 3 entries for 4 star levels")) << log.Text();
    EXPECT_TRUE(log.Contains("The designers' police config is incomplete: wantedConfigsByStars has 0 entries"))
        << log.Text();
    const auto first = log.Text().find("police config is incomplete");
    EXPECT_EQ(log.Text().find("police config is incomplete", first + 1), std::string::npos); // once
    TearDown();
    _sequence.kit = nullptr;
}

} // namespace
