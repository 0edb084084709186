/*
 * Builds one record per registered class and runs loading and saving over them in registration
 * order. The process-wide instance reads the class list and the store once, when first requested,
 * so both must be in place by then.
 */
#include "core/data/PlayerDataProvider.h"

#include "core/data/PlayerDataBase.h"
#include "host/prefs/Prefs.h"

namespace Kestrine {

std::vector<PlayerDataProvider::RecordClass>& PlayerDataProvider::Classes() {
    static std::vector<RecordClass> classes;
    return classes;
}

PlayerDataProvider& PlayerDataProvider::Instance() {
    // A throw here leaves the static unbuilt, so a later call tries again.
    static PlayerDataProvider instance = [] {
        if (!s_store)
            throw std::logic_error("PlayerDataProvider: no key-value store was given before the first request");
        s_instanceMade = true;
        return PlayerDataProvider(*s_store, Classes());
    }();
    return instance;
}

void PlayerDataProvider::UseStore(std::shared_ptr<Host::Prefs> store) {
    s_store = std::move(store);
    // Before the instance exists the store is only kept; calling Instance() here would build it
    // early and close registration.
    if (!s_instanceMade || !s_store) return;
    for (auto& record : Instance().playerDatas) record->UseStore(*s_store);
}

PlayerDataProvider::PlayerDataProvider(Host::Prefs& store, const std::vector<RecordClass>& classes) {
    for (const auto& recordClass : classes) {
        auto record = recordClass.create();
        record->UseStore(store);
        record->Init(PlayerDataPrefsKeyPrefix);
        // The raw pointer survives the move below, since only ownership of the heap object changes
        // hands.
        playerDataByTypeCache.emplace(recordClass.type, record.get());
        playerDatas.push_back(std::move(record));
    }
    LoadAll();
}

void PlayerDataProvider::LoadAll() {
    for (auto& record : playerDatas) record->LoadData();
}

void PlayerDataProvider::SaveAll() {
    for (auto& record : playerDatas) record->SaveData();
}

} // namespace Kestrine
