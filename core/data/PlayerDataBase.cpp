/*
 * Moves a record's text between the preferences store and the parse callback its caller supplies.
 * Load turns a failed parse into a false result instead of an exception, after KeepDamaged has
 * dealt with the text. Save writes the text under the record's key as it is.
 */
#include "core/data/PlayerDataBase.h"

#include "host/log/Log.h"
#include "host/prefs/Prefs.h"

#include <stdexcept>

namespace Kestrine {

Host::Prefs& PlayerDataRecord::Store() const {
    // UseStore must come before LoadData or SaveData. LoadData calls this while building Load's
    // arguments, outside its try block, so the error reaches the caller.
    if (!_store) throw std::logic_error(std::string(ClassName()) + ": a saved record used without its provider");
    return *_store;
}

namespace {

// Keeps damaged text under the first free "<key>.damaged[.N]"; the same text is kept once.
void KeepDamaged(Host::Prefs& store, const std::string& key, std::string_view className, const std::string& text) {
    const std::string base = key + std::string(PlayerDataStorage::DamagedSuffix);
    // With other texts in the first two slots, n = 3 writes "<key>.damaged.3"; with all five
    // taken, the loop runs out and only the warning below remains.
    for (int n = 1; n <= PlayerDataStorage::MaxDamagedCopies; ++n) {
        const std::string damagedKey = n == 1 ? base : base + "." + std::to_string(n);
        const std::optional<std::string> kept = store.TryGetString(damagedKey);
        if (kept && *kept == text) return; // kept already, at an earlier run
        if (kept) continue;
        if (store.SetString(damagedKey, text))
            Host::Log::Warning(std::string(className) + ": the damaged saved text is kept under " + damagedKey);
        return;
    }
    Host::Log::Warning(std::string(className) + ": " + std::to_string(PlayerDataStorage::MaxDamagedCopies) +
                       " damaged saved texts are kept already (" + base + "...); this one is not");
}

} // namespace

bool PlayerDataStorage::Load(Host::Prefs& store, const std::string& key, std::string_view className,
                             const std::function<void(std::string_view)>& parse) {
    const std::string text = store.GetString(key);
    if (text.empty()) return false;
    try {
        // LoadData's callback replaces its data only after the whole text has converted, so a
        // throw halfway leaves no half-read record.
        parse(text);
    } catch (const std::exception& error) {
        Host::Log::Error(std::string("PlayerProfile load error: ") + error.what());
        // Keep what the player had: the fresh record's first save would overwrite it.
        KeepDamaged(store, key, className, text);
        return false;
    }
    Host::Log::Info(std::string(className) + " is loaded");
    return true;
}

void PlayerDataStorage::Save(Host::Prefs& store, const std::string& key, const std::string& text) {
    store.SetString(key, text);
}

} // namespace Kestrine
