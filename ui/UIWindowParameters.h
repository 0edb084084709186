// Base of the records a caller hands to the window it opens. Each window
// that takes data declares a nested subclass and reads it with a type test.
#pragma once

namespace Kestrine {

class UIWindowParameters {
public:
    UIWindowParameters() = default;
    virtual ~UIWindowParameters() = default;
};

} // namespace Kestrine
