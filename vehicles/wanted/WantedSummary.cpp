/*
 * Builds one line of text from the counters and logs that the wanted and police systems keep while
 * they run, and appends it to the caller's list. The systems are found by type among those
 * registered, and nothing in them is changed. Without a WantedSystem no line is added, while a
 * missing police system only turns its own numbers into zeros.
 */
#include "vehicles/wanted/WantedSummary.h"

#include "vehicles/police/PoliceCarSystem.h"
#include "vehicles/police/PoliceManSystem.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/wanted/WantedSystem.h"

#include <cstdio>

namespace Kestrine {

namespace {

// Returns the first registered system that is a T or derives from it, or null, which callers have
// to test.
template <class T>
const T* Find(const Host::Ecs::Systems& systems) {
    for (int i = 0; i < systems.GetCount(); ++i)
        if (const auto* system = dynamic_cast<const T*>(&systems.GetSystem(i))) return system;
    return nullptr;
}

// The format must take exactly one double; a result longer than 31 characters is cut off.
std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

void SummariseWanted(const Host::Ecs::Systems& systems, std::vector<std::string>& lines) {
    const WantedSystem* wanted = Find<WantedSystem>(systems);
    if (!wanted) return;
    const PoliceCarSystem* cars = Find<PoliceCarSystem>(systems);
    const PoliceManSystem* officers = Find<PoliceManSystem>(systems);
    const PoliceVisorSystem* sight = Find<PoliceVisorSystem>(systems);

    std::string line = "Wanted: " + Plural(static_cast<int>(wanted->Crimes().size()), "crime", "crimes");
    if (!wanted->Crimes().empty()) {
        line += " (";
        for (size_t i = 0; i < wanted->Crimes().size(); ++i) line += (i ? ", " : "") + wanted->Crimes()[i];
        line += ")";
    }
    line += ", stars ";
    if (wanted->StarChanges().empty()) line += "0";
    // A change from 0 to 2 stars at 12.34 s is written as "0→2 at 12.3 s".
    for (size_t i = 0; i < wanted->StarChanges().size(); ++i) {
        const WantedSystem::StarChange& change = wanted->StarChanges()[i];
        line += (i ? ", " : "") + std::to_string(change.Before) + "\u2192" + std::to_string(change.After) +
                Format(" at %.1f s", change.Time);
    }
    line += ", " + Plural(cars ? cars->ChasedCount() : 0, "police car", "police cars") + " chased";
    line += ", " + Plural(cars ? cars->CrewsOut() : 0, "crew", "crews") + " out";
    line += ", " + Plural(officers ? officers->FollowerCount() : 0, "officer", "officers") + " (" +
            std::to_string(wanted->CalledIn()) + " called in)";
    line += ", seen" + Format(" %.1f s", sight ? sight->SeenTime() : 0.0);
    line += wanted->EndedAt() >= 0 ? Format(", ended at %.1f s", wanted->EndedAt()) : std::string(", not ended");
    // The chain starts at 1 and adds each requested density, so requests for 0.5 and then 1 read
    // 1→0.5→1.
    line += "; traffic density 1";
    for (const float density : wanted->Densities()) line += "\u2192" + Format("%g", density);
    lines.push_back(line);
}

} // namespace Kestrine
