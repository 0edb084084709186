/*
 * Sends the four star lookups through one template, which picks the entry or a substitute and logs
 * the first miss on a table. The references returned point into the caller's config or at this
 * reader's blank members, so they must not outlive either, nor a change to the config's tables.
 */
#include "core/config/PoliceTableReader.h"

#include "host/log/Log.h"

#include <string>

namespace Kestrine {

template <class T>
const T& PoliceTableReader::At(const std::vector<T>& table, int stars, Table which, const char* name, const T& blank) {
    // Negative levels become 0 before the cast, which would turn -1 into a huge index.
    const size_t index = stars < 0 ? 0 : static_cast<size_t>(stars);
    if (index < table.size()) return table[index];
    // The flag belongs to the table, not the level: after a miss at level 2, one at level 3 is not
    // logged by this reader.
    if (!_reported[which]) {
        _reported[which] = true;
        Host::Log::Error(std::string("Police table ") + name + " has no entry for star level " + std::to_string(stars) +
                         " (" + std::to_string(table.size()) + " entries); its last is used");
    }
    // Calling back() on an empty vector is undefined, hence the blank.
    return table.empty() ? blank : table.back();
}

const WantedConfig& PoliceTableReader::Wanted(const PoliceConfig& config, int stars) {
    return At(config.wantedConfigsByStars, stars, WantedTable, "wantedConfigsByStars", _blankWanted);
}

const WantedScores& PoliceTableReader::Scores(const PoliceConfig& config, int stars) {
    return At(config.wantedScoresByStar, stars, ScoresTable, "wantedScoresByStar", _blankScores);
}

const VisorConfig& PoliceTableReader::ManVisor(const PoliceConfig& config, int stars) {
    return At(config.manVisorConfigsByStar, stars, ManVisorTable, "manVisorConfigsByStar", _blankVisor);
}

const VisorConfig& PoliceTableReader::CarVisor(const PoliceConfig& config, int stars) {
    return At(config.carVisorConfigsByStar, stars, CarVisorTable, "carVisorConfigsByStar", _blankVisor);
}

} // namespace Kestrine
