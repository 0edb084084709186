#include "core/runner/ServiceLocator.h"

namespace Kestrine {

const ServiceLocator::Entry* ServiceLocator::Find(const std::type_info& type) {
    const std::type_index key(type);
    for (const Entry& entry : Objects)
        if (entry.Key == key) return &entry;
    return nullptr;
}

void ServiceLocator::InitializeServices() {
    // By index: an Initialize that registered would not invalidate the walk.
    for (size_t i = 0; i < Objects.size(); ++i)
        if (IInitializableService* service = Objects[i].Initializable) service->Initialize();
}

void ServiceLocator::Clear() { Objects.clear(); }

} // namespace Kestrine
