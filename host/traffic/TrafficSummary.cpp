/*
 * The scene is searched when the provider runs, not at registration, so the captured engine must
 * still exist whenever the summary is gathered.
 */
#include "host/traffic/TrafficSummary.h"

#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"

namespace Host {

void AddTrafficSummary(Engine& engine) {
    engine.AddSummaryProvider([&engine](std::vector<std::string>& lines) {
        const TrafficSimulation* traffic = engine.GetScene().FindFirst<TrafficSimulation>();
        lines.push_back(traffic ? traffic->SummaryLine() : "Traffic: none");
    });
}

} // namespace Host
