// The "Traffic: ..." line of the run's summary: the scene's traffic
// package (TrafficSimulation::SummaryLine), or "Traffic: none" without one.
#pragma once

namespace Host {

class Engine;

void AddTrafficSummary(Engine& engine);

} // namespace Host
