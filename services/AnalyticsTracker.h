// The game's analytics vocabulary, sent through the publisher's kit: the
// quest and task funnel, deaths, gameplay counters, soft currency, rewarded
// offers and the application's load. Every call is also logged as
//     <color=blue>[Analytics]</color> <b>Name</b>. data
// The clock (seconds, local wall time) is injectable so tests can drive it.
#pragma once

#include "core/runner/ServiceLocator.h"
#include "services/GameStatisticsData.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Host {
class Engine;
class Ombrix;
} // namespace Host

namespace Kestrine {

class AnalyticsPlayerData;

enum class EQuestFailReason : uint8_t {
    None = 0,
    PlayerDeath = 1,
    TargetDestroyed = 2,
    QuestConditionFailed = 3,
    PlayerArrest = 4
};

struct QuestStartEventData {
    std::string QuestId;
};
struct QuestFailEventData {
    EQuestFailReason Reason = EQuestFailReason::None;
};
struct QuestAccomplishedEventData {
    int Attempts = 0;
};

// A custom event: its kit name and its payload.
class ICustomAnalyticsEvent {
public:
    virtual ~ICustomAnalyticsEvent() = default;
    virtual std::string EventId() const = 0;
    virtual JsonValue Payload() const = 0;
};

struct PlayerDeathEvent : ICustomAnalyticsEvent {
    int X = 0;
    int Y = 0;
    int QuestTime = 0;
    int Reason = 0; // the damage reason's number
    std::string EventId() const override { return "player_died"; }
    JsonValue Payload() const override;
};

class AnalyticsTracker : public IInitializableService {
public:
    using Clock = std::function<double()>;

    // `record`: the saved record (nullptr: the saved one, fetched when the
    // tracker is made); `engine`: whose quit saves the play time.
    AnalyticsTracker(Host::Ombrix& kit, AnalyticsPlayerData* record = nullptr, Host::Engine* engine = nullptr,
                     Clock clock = {});

    void Initialize() override;
    void TrackAppQuit();
    void TrackTime();

    void TrackQuestStart(const QuestStartEventData& eventData);
    void TrackQuestFail(const QuestFailEventData& eventData);
    void TrackCurrentQuestComplete();
    void TrackCurrentQuestAccomplish(const QuestAccomplishedEventData& eventData);
    void TrackTaskStart(const std::string& taskName, int questTaskIndex);
    void TrackTaskComplete(const std::string& taskName, int taskIndex);

    // position: x and z of the world position (the ground plane).
    void TrackPlayerDeath(float x, float z, int reason);
    void TrackWeapon(const char* weaponName);
    void TrackKill();
    void TrackCarTheft();
    void TrackObjectRob();
    void TrackCarDestruction();

    void TrackCustomEvent(const ICustomAnalyticsEvent& event);
    void TrackSoftIncome(int income, int total, const char* placement);
    void TrackSoftOutcome(int outcome, int total, const char* placement);
    void TrackRewardedOffer(const char* placement, std::string_view extraData);
    void TrackTutorialStep(std::string_view stepName);
    void TrackApplicationLoad();

    static std::string GenerateQuestAnalyticsId(const std::string& questId, int questNumber);
    // The second object's keys after the first's; a key in both takes the
    // second's value unless that is null.
    static std::string SerializeEventData(const JsonValue& first, const JsonValue& second);

private:
    AnalyticsPlayerData& Record();
    double Now() const { return _clock(); }
    int QuestNumber();
    GameStatisticsData& CurrentTask();
    static void Log(std::string_view name);
    static void Log(std::string_view name, std::string_view data);

    Host::Ombrix* _kit;
    AnalyticsPlayerData* _analyticsPlayerData;
    Host::Engine* _engine;
    Clock _clock;
    GameStatisticsData _questStatisticsData;
    std::map<std::string, GameStatisticsData> _tasksStatisticsData;
    std::string _currentQuestId;
    std::string _currentTaskKey; // empty: the current task record is in no map
    GameStatisticsData _looseTask;
    bool _isQuitTracked = false;
};

} // namespace Kestrine
