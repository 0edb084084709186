// Star-indexed reads of the police tables. The star rule can yield levels 0
// to 3, so a complete table has four entries; a read past a short table's end
// takes its last entry (an empty one a blank entry) and logs one error per
// table, so nothing reads out of range.
#pragma once

#include "core/config/PoliceConfig.h"

#include <array>
#include <vector>

namespace Kestrine {

class PoliceTableReader {
public:
    const WantedConfig& Wanted(const PoliceConfig& config, int stars);
    const WantedScores& Scores(const PoliceConfig& config, int stars);
    const VisorConfig& ManVisor(const PoliceConfig& config, int stars);
    const VisorConfig& CarVisor(const PoliceConfig& config, int stars);

private:
    enum Table { WantedTable, ScoresTable, ManVisorTable, CarVisorTable, TableCount };

    template <class T>
    const T& At(const std::vector<T>& table, int stars, Table which, const char* name, const T& blank);

    std::array<bool, TableCount> _reported{};
    WantedConfig _blankWanted;
    WantedScores _blankScores;
    VisorConfig _blankVisor;
};

} // namespace Kestrine
