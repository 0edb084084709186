/*
 * Turns gameplay calls into kit events and keeps two sets of statistics side by side, one for the
 * quest and one for the current task. TrackQuestStart sets the quest id and restarts the quest
 * clock, so it comes before the other quest calls; TrackTaskStart then picks the record that
 * CurrentTask hands to the counting methods. Task records stay in a map until the quest is
 * accomplished, so a retry after a failure finds its earlier counts. Quest numbers come from the
 * saved count of completed quests, which TrackCurrentQuestAccomplish raises.
 */
#include "services/AnalyticsTracker.h"

#include "core/utils/TimeHelper.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "services/AnalyticsPlayerData.h"

#include <cmath>

namespace Kestrine {

namespace {

AnalyticsTracker::Clock OrWallClock(AnalyticsTracker::Clock clock) {
    return clock ? std::move(clock) : AnalyticsTracker::Clock(&TimeHelper::CurrentTimeTotalSeconds);
}

} // namespace

JsonValue PlayerDeathEvent::Payload() const {
    JsonValue json = JsonValue::object();
    json["x"] = X;
    json["y"] = Y;
    json["t"] = QuestTime;
    json["reason"] = Reason;
    return json;
}

// Members are initialised in the order the class declares them: _clock stands before
// _questStatisticsData and _looseTask, whose first values call it, and has to stay there.
AnalyticsTracker::AnalyticsTracker(Host::Ombrix& kit, AnalyticsPlayerData* record, Host::Engine* engine, Clock clock)
    : _kit(&kit), _analyticsPlayerData(record), _engine(engine), _clock(OrWallClock(std::move(clock))),
      _questStatisticsData(_clock()), _looseTask(_clock()) {
    // Without a passed record the saved one is taken now only if its provider exists; otherwise
    // Record() fetches it on first use and starts its clock then.
    if (!_analyticsPlayerData && PlayerDataProvider::IsInstanceMade())
        _analyticsPlayerData = &AnalyticsPlayerData::Get();
    if (_analyticsPlayerData) _analyticsPlayerData->StartClock(Now());
}

AnalyticsPlayerData& AnalyticsTracker::Record() {
    if (!_analyticsPlayerData) {
        _analyticsPlayerData = &AnalyticsPlayerData::Get();
        _analyticsPlayerData->StartClock(Now());
    }
    return *_analyticsPlayerData;
}

void AnalyticsTracker::Initialize() {
    if (_engine) _engine->AddQuitHook([this] { TrackAppQuit(); });
}

void AnalyticsTracker::TrackAppQuit() {
    // The quit is saved once, however often this is called; TrackTime has no such guard and can
    // save repeatedly.
    if (_isQuitTracked) return;
    _isQuitTracked = true;
    Record().SaveTotalGameTime(Now());
}

void AnalyticsTracker::TrackTime() { Record().SaveTotalGameTime(Now()); }

void AnalyticsTracker::Log(std::string_view name) {
    Host::Log::Info("<color=blue>[Analytics]</color> <b>" + std::string(name) + "</b>.");
}

void AnalyticsTracker::Log(std::string_view name, std::string_view data) {
    Host::Log::Info("<color=blue>[Analytics]</color> <b>" + std::string(name) + "</b>. " + std::string(data));
}

// Quest "bank" as number 3 gives "Level_3_bank".
std::string AnalyticsTracker::GenerateQuestAnalyticsId(const std::string& questId, int questNumber) {
    return "Level_" + std::to_string(questNumber) + "_" + questId;
}

std::string AnalyticsTracker::SerializeEventData(const JsonValue& first, const JsonValue& second) {
    JsonValue merged = first;
    for (auto it = second.begin(); it != second.end(); ++it) {
        // A null gives way only to a key already there; under a new key it is copied, so an unset
        // weapon still goes out as "weapon": null.
        if (merged.contains(it.key()) && it->is_null()) continue;
        merged[it.key()] = *it;
    }
    return merged.dump();
}

// The quest in play is one past the completed ones: with 4 completed it is number 5.
int AnalyticsTracker::QuestNumber() { return Record().CompletedQuestsCount() + 1; }

// Returns a reference to the live record, so callers' increments stick. No key, or a key absent
// from the map, leads to _looseTask, so counting between tasks needs no check and adds no map
// entry.
GameStatisticsData& AnalyticsTracker::CurrentTask() {
    if (!_currentTaskKey.empty())
        if (auto it = _tasksStatisticsData.find(_currentTaskKey); it != _tasksStatisticsData.end()) return it->second;
    return _looseTask;
}

void AnalyticsTracker::TrackQuestStart(const QuestStartEventData& eventData) {
    _currentQuestId = eventData.QuestId;
    // Zeroes the counts and the previous try's time but keeps the last weapon.
    _questStatisticsData.ResetCounters(Now());
    const int n = QuestNumber();
    const std::string tag = GenerateQuestAnalyticsId(_currentQuestId, n);
    _kit->LevelStarted(tag, n, 0, "");
    Log("QuestStarted", "Quest [" + std::to_string(n) + "]: " + tag + ", level: " + std::to_string(n));
}

void AnalyticsTracker::TrackTaskStart(const std::string& taskName, int questTaskIndex) {
    // The index is part of the key, so one task name used twice in a quest, as "Drive_0" and
    // "Drive_2", has two records.
    const std::string key = taskName + "_" + std::to_string(questTaskIndex);
    // The task being left is closed before _currentTaskKey changes, as CurrentTask goes by that
    // key. When the same task is restarted, previous and the record found below are one object.
    GameStatisticsData& previous = CurrentTask();
    // Overwritten, not added: a task started again reports its last try.
    previous.PreviousTryTime = previous.SecondsFromStartTime(Now());
    previous.ResetStartTime(Now());
    auto it = _tasksStatisticsData.find(key);
    if (it == _tasksStatisticsData.end()) it = _tasksStatisticsData.emplace(key, GameStatisticsData(Now())).first;
    _currentTaskKey = key;
    // A known record restarts its clock but keeps its counts and PreviousTryTime.
    it->second.ResetStartTime(Now());
    Log("TrackTaskStart: " + taskName + ", Data: " + it->second.ToJsonObject().dump());
}

void AnalyticsTracker::TrackTaskComplete(const std::string& taskName, int taskIndex) {
    GameStatisticsData& task = CurrentTask();
    // The last try plus the running one: a task failed after 30 s and finished 12 s into the retry
    // sends 42. Tries of 30, 20 and 12 s send 32, as the first was overwritten.
    const int seconds = task.PreviousTryTime + task.SecondsFromStartTime(Now());
    JsonValue completed = JsonValue::object();
    completed["quest"] = _currentQuestId;
    completed["task"] = taskName;
    completed["index"] = taskIndex;
    const std::string payload = SerializeEventData(completed, task.ToJsonObject());
    _kit->EventWithNumbers("task_completed", seconds, 0, payload);
    Log("CustomEvent", "Event: task_completed, Data: " + payload + ", seconds: " + std::to_string(seconds));
}

void AnalyticsTracker::TrackQuestFail(const QuestFailEventData& eventData) {
    // The time has to be saved while the key still names the failed task; after the clear it would
    // land in _looseTask. The map entry stays for the retry, and the fresh _looseTask gathers what
    // happens until then.
    CurrentTask().SaveTryTime(Now());
    _currentTaskKey.clear();
    _looseTask = GameStatisticsData(Now());
    JsonValue fail = JsonValue::object();
    fail["Reason"] = static_cast<int>(eventData.Reason);
    const std::string payload = SerializeEventData(fail, _questStatisticsData.ToJsonObject());
    const int n = QuestNumber();
    const std::string tag = GenerateQuestAnalyticsId(_currentQuestId, n);
    _kit->LevelFailed(tag, n, 0, payload);
    Log("QuestFailed", "Quest [" + std::to_string(n) + "]:" + tag + ", data: " + payload);
}

void AnalyticsTracker::TrackCurrentQuestComplete() {
    const int seconds = _questStatisticsData.SecondsFromStartTime(Now());
    // Sent before TrackCurrentQuestAccomplish, this carries the number the quest started with;
    // after it, QuestNumber() is one higher.
    const int n = QuestNumber();
    const std::string tag = GenerateQuestAnalyticsId(_currentQuestId, n);
    _kit->TagEvent("quest_completed", tag, seconds, 0, "", "");
    Log("QuestCompleted", "Quest [" + std::to_string(n) + "]: " + tag + ", time: " + std::to_string(seconds));
}

void AnalyticsTracker::TrackCurrentQuestAccomplish(const QuestAccomplishedEventData& eventData) {
    _tasksStatisticsData.clear();
    _currentTaskKey.clear();
    JsonValue accomplished = JsonValue::object();
    accomplished["attempts"] = eventData.Attempts;
    const std::string payload = SerializeEventData(accomplished, _questStatisticsData.ToJsonObject());
    // The count is raised first and then read as the quest's own number: with 4 completed it
    // becomes 5, the number TrackQuestStart gave as 4 + 1.
    Record().SetCompletedQuestsCount(Record().CompletedQuestsCount() + 1);
    const int n = Record().CompletedQuestsCount();
    const std::string tag = GenerateQuestAnalyticsId(_currentQuestId, n);
    _kit->LevelCompleted(tag, n, 0, payload);
    Log("QuestAccomplished", "Quest [" + std::to_string(n) + "]: " + tag + ", data: " + payload);
}

void AnalyticsTracker::TrackPlayerDeath(float x, float z, int reason) {
    ++_questStatisticsData.PlayerDeaths;
    ++CurrentTask().PlayerDeaths;
    PlayerDeathEvent event;
    // Rounds up, so towards zero for negatives: 12.2 becomes 13 and -3.7 becomes -3. The ground
    // plane's z travels as Y.
    event.X = static_cast<int>(std::ceil(x));
    event.Y = static_cast<int>(std::ceil(z));
    event.QuestTime = _questStatisticsData.SecondsFromStartTime(Now());
    event.Reason = reason;
    TrackCustomEvent(event);
}

void AnalyticsTracker::TrackWeapon(const char* weaponName) {
    // A null name is kept as nullopt and makes the payload's weapon null; building a std::string
    // from a null pointer is undefined.
    const std::optional<std::string> name = weaponName ? std::optional<std::string>(weaponName) : std::nullopt;
    _questStatisticsData.Wapon = name;
    CurrentTask().Wapon = name;
    Log(std::string("TrackWeapon ") + (weaponName ? weaponName : ""));
}

void AnalyticsTracker::TrackKill() {
    ++_questStatisticsData.Kills;
    ++CurrentTask().Kills;
    Log("TrackKill");
}

void AnalyticsTracker::TrackCarTheft() {
    ++_questStatisticsData.CarTheftCounter;
    ++CurrentTask().CarTheftCounter;
    Log("TrackCarTheft");
}

void AnalyticsTracker::TrackObjectRob() {
    ++_questStatisticsData.RobedObjects;
    ++CurrentTask().RobedObjects;
    Log("TrackObjectRob");
}

void AnalyticsTracker::TrackCarDestruction() {
    ++_questStatisticsData.DestroyedCars;
    ++CurrentTask().DestroyedCars;
    Log("TrackCarDestruction");
}

void AnalyticsTracker::TrackCustomEvent(const ICustomAnalyticsEvent& event) {
    const std::string payload = event.Payload().dump();
    _kit->CustomEvent(event.EventId(), payload);
    Log("CustomEvent", "Event: " + event.EventId() + ", Data: " + payload);
}

void AnalyticsTracker::TrackSoftIncome(int income, int total, const char* placement) {
    _kit->SoftIncome(income, total, placement);
    // The kit gets placement as it came; the log shows an empty text for null.
    Log("SoftIncome", "Income: " + std::to_string(income) + ", total: " + std::to_string(total) +
                          ", placement: " + (placement ? placement : ""));
}

void AnalyticsTracker::TrackSoftOutcome(int outcome, int total, const char* placement) {
    _kit->SoftOutcome(outcome, total, placement);
    Log("SoftOutcome", "Outcome: " + std::to_string(outcome) + ", total: " + std::to_string(total) +
                           ", placement: " + (placement ? placement : ""));
}

void AnalyticsTracker::TrackRewardedOffer(const char* placement, std::string_view extraData) {
    _kit->RewardedOfferShown(placement, extraData);
    Log("RewardedOffer", "Pacement: " + std::string(placement ? placement : "") + ", Data: " + std::string(extraData));
}

void AnalyticsTracker::TrackTutorialStep(std::string_view stepName) {
    _kit->TutorialStep("equipment_cards", stepName);
    Log("TutorialEquipmentCards", "stepname: " + std::string(stepName));
}

void AnalyticsTracker::TrackApplicationLoad() {
    _kit->ApplicationLoaded();
    Log("ApplicationLoaded");
}

} // namespace Kestrine
