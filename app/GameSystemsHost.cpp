/*
 * Keeps the frame order in the behaviour and starts the runner from it.
 */
#include "app/GameSystemsHost.h"

namespace Kestrine {

void GameSystemsHost::StartUp(EcsFrameOrder order, const EcsSystemsRegistry& registry) {
    _order = std::move(order);
    _runner.StartUp(_order, registry);
}

} // namespace Kestrine
