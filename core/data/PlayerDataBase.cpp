#include "core/data/PlayerDataBase.h"

#include "host/log/Log.h"
#include "host/prefs/Prefs.h"

namespace Kestrine {

Host::Prefs& PlayerDataRecord::Store() const { return _store ? *_store : Host::Prefs::Shared(); }

bool PlayerDataStorage::Load(Host::Prefs& store, const std::string& key, std::string_view className,
                             const std::function<void(std::string_view)>& parse) {
    const std::string text = store.GetString(key);
    if (text.empty()) return false;
    try {
        parse(text);
    } catch (const std::exception& error) {
        Host::Log::Error(std::string("PlayerProfile load error: ") + error.what());
        // Keep what the player had: the fresh record's first save would overwrite it.
        const std::string damagedKey = key + std::string(DamagedSuffix);
        if (store.SetString(damagedKey, text))
            Host::Log::Warning(std::string(className) + ": the damaged saved text is kept under " + damagedKey);
        return false;
    }
    Host::Log::Info(std::string(className) + " is loaded");
    return true;
}

void PlayerDataStorage::Save(Host::Prefs& store, const std::string& key, const std::string& text) {
    store.SetString(key, text);
}

} // namespace Kestrine
