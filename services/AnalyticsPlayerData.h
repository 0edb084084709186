// The saved analytics record: play time summed over all runs and the number
// of quests accomplished. The play time not yet saved is counted from the
// clock reading the record was started with (StartClock).
#pragma once

#include "core/data/PlayerDataBase.h"

#include <cstdint>

namespace Kestrine {

struct AnalyticsData {
    double TotalGameTime = 0.0;
    int32_t CompletedQuestsCount = 0;

    template <class V>
    void Fields(V& v) {
        v("TotalGameTime", TotalGameTime);
        v("CompletedQuestsCount", CompletedQuestsCount);
    }
};

class AnalyticsPlayerData : public PlayerDataBase<AnalyticsData, AnalyticsPlayerData> {
public:
    std::string_view ClassName() const override { return "AnalyticsPlayerData"; }

    void StartClock(double now) { lastSaveTime = now; }
    double TotalGameTime(double now) const { return Data().TotalGameTime + (now - lastSaveTime); }
    int32_t CompletedQuestsCount() const { return Data().CompletedQuestsCount; }
    void SetCompletedQuestsCount(int32_t count) {
        Data().CompletedQuestsCount = count;
        SaveData();
    }
    void SaveTotalGameTime(double now) {
        Data().TotalGameTime += now - lastSaveTime;
        lastSaveTime = now;
        SaveData();
    }

private:
    double lastSaveTime = 0.0;
};

} // namespace Kestrine
