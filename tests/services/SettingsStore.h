// A settings record of its own over an in-memory store, for tests of the
// sound settings that must not touch the process's saved records.
#pragma once

#include "core/data/PlayerDataProvider.h"
#include "host/prefs/Prefs.h"
#include "services/settings/SettingsPlayerData.h"

#include <memory>
#include <string>

namespace Kestrine::Testing {

struct SettingsStore {
    std::unique_ptr<Host::Prefs> store = Host::Prefs::Open(":memory:");
    std::unique_ptr<PlayerDataProvider> records;

    // `saved`: the record's JSON as a previous run left it; empty: a new player.
    explicit SettingsStore(const std::string& saved = {}) {
        if (!saved.empty()) store->SetString("PlayerData_SettingsPlayerData", saved);
        records = std::make_unique<PlayerDataProvider>(
            *store, std::vector<PlayerDataProvider::RecordClass>{
                        {typeid(SettingsPlayerData), [] { return std::make_unique<SettingsPlayerData>(); }}});
    }
    SettingsPlayerData& Settings() { return records->GetPlayerDataByType<SettingsPlayerData>(); }
    std::string Saved() const { return store->GetString("PlayerData_SettingsPlayerData"); }
};

} // namespace Kestrine::Testing
