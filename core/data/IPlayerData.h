// A saved record: one data object stored as one JSON text in the key-value
// store under its key.
#pragma once

#include <string_view>

namespace Host {
class Prefs;
}

namespace Kestrine {

class IPlayerData {
public:
    virtual ~IPlayerData() = default;
    virtual void Init(std::string_view prefixPrefsKey) = 0;
    virtual void LoadData() = 0;
    virtual void SaveData() = 0;
};

} // namespace Kestrine
