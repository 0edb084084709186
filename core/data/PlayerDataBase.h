// Base of every saved record. The one-argument form is fetched from the
// provider by class; the two-argument form adds Get for records fetched by
// their own class.
//
// Loading: nothing stored, or the text null, gives a fresh data object. Text
// that does not parse logs "PlayerProfile load error: {0}" and gives a fresh
// object too, but the damaged text is first copied to "<key>.damaged" so the
// next save cannot destroy the only copy of the player's progress; another
// damaged text goes to "<key>.damaged.2" and on, up to MaxDamagedCopies.
#pragma once

#include "core/data/IPlayerData.h"
#include "core/data/JsonRecord.h"

#include <functional>
#include <memory>
#include <string>

namespace Kestrine {

class PlayerDataProvider;

// What LoadData does, shared by every record class.
class PlayerDataStorage {
public:
    static constexpr std::string_view DamagedSuffix = ".damaged";
    // Damaged texts kept per record: "<key>.damaged", "<key>.damaged.2", ...
    static constexpr int MaxDamagedCopies = 5;

    // Reads key and hands non-empty text to parse; returns whether parse ran
    // and succeeded. Logs and keeps damaged text as described above.
    static bool Load(Host::Prefs& store, const std::string& key, std::string_view className,
                     const std::function<void(std::string_view)>& parse);
    static void Save(Host::Prefs& store, const std::string& key, const std::string& text);
};

// Holds the store and key; the class name is the record's own.
class PlayerDataRecord : public IPlayerData {
public:
    void Init(std::string_view prefixPrefsKey) override {
        prefsKey = std::string(prefixPrefsKey) + std::string(ClassName());
    }
    virtual std::string_view ClassName() const = 0;
    const std::string& PrefsKey() const { return prefsKey; }
    // The store this record reads and writes; its provider sets it.
    void UseStore(Host::Prefs& store) { _store = &store; }
    Host::Prefs& Store() const;

protected:
    std::string prefsKey;

private:
    Host::Prefs* _store = nullptr;
};

template <class TData, class TSelf = void>
class PlayerDataBase;

template <class TData>
class PlayerDataBase<TData, void> : public PlayerDataRecord {
public:
    // The record's data object; a record that was never loaded starts fresh.
    TData& Data() {
        if (!data) data = std::make_unique<TData>();
        return *data;
    }
    const TData& Data() const { return const_cast<PlayerDataBase*>(this)->Data(); }

    void LoadData() override {
        PlayerDataStorage::Load(Store(), prefsKey, ClassName(), [this](std::string_view text) {
            const JsonValue json = ParseJsonText(text);
            if (json.is_null()) {
                data.reset();
                return;
            }
            auto loaded = std::make_unique<TData>();
            FromJson(json, *loaded);
            data = std::move(loaded);
        });
        if (!data) data = std::make_unique<TData>();
    }

    void SaveData() override { PlayerDataStorage::Save(Store(), prefsKey, ToJsonText(Data())); }

protected:
    std::unique_ptr<TData> data;
};

template <class TData, class TSelf>
class PlayerDataBase : public PlayerDataBase<TData, void> {
public:
    // The one record of TSelf; the first request of any record loads them all.
    static TSelf& Get();

private:
    static inline TSelf* cache = nullptr;
};

} // namespace Kestrine

#include "core/data/PlayerDataProvider.h"

namespace Kestrine {

template <class TData, class TSelf>
TSelf& PlayerDataBase<TData, TSelf>::Get() {
    if (!cache) cache = &PlayerDataProvider::Instance().template GetPlayerDataByType<TSelf>();
    return *cache;
}

} // namespace Kestrine
