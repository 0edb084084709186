// A registered service with a step that runs once after every service is
// registered, in registration order.
#pragma once

namespace Kestrine {

class IInitializableService {
public:
    virtual ~IInitializableService() = default;
    virtual void Initialize() = 0;
};

} // namespace Kestrine
