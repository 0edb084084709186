// Creates one instance of every saved-record class, gives each its key and
// loads them all, at the first request of any record. The classes are entered
// with InitPlayerData<T>() before that first request, in the order they load.
#pragma once

#include "core/data/IPlayerData.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Host {
class Prefs;
}

namespace Kestrine {

class PlayerDataRecord;

class PlayerDataProvider {
public:
    static constexpr const char* PlayerDataPrefsKeyPrefix = "PlayerData_";

    struct RecordClass {
        std::type_index type;
        std::function<std::unique_ptr<PlayerDataRecord>()> create;
    };

    // The process-wide provider, made on first use over the store given to
    // UseStore (a logic_error before that) and never reset.
    static PlayerDataProvider& Instance();
    // The store Instance() reads and writes; the app gives it before start-up.
    // Given again after Instance() was made, the records write to the new one.
    static void UseStore(std::shared_ptr<Host::Prefs> store);

    // The classes Instance() manages, in load order.
    static std::vector<RecordClass>& Classes();
    static bool IsInstanceMade() { return s_instanceMade; }

    // A provider of its own over the given store (tests, tools).
    PlayerDataProvider(Host::Prefs& store, const std::vector<RecordClass>& classes);

    template <class T>
    T& GetPlayerDataByType() {
        const auto found = playerDataByTypeCache.find(std::type_index(typeid(T)));
        if (found == playerDataByTypeCache.end())
            throw std::out_of_range(std::string("Not a saved-record class: ") + typeid(T).name());
        return static_cast<T&>(*found->second);
    }

    void LoadAll();
    void SaveAll();
    const std::vector<std::unique_ptr<PlayerDataRecord>>& PlayerDatas() const { return playerDatas; }

private:
    static inline bool s_instanceMade = false;
    static inline std::shared_ptr<Host::Prefs> s_store;
    std::vector<std::unique_ptr<PlayerDataRecord>> playerDatas;
    std::unordered_map<std::type_index, PlayerDataRecord*> playerDataByTypeCache;
};

// Marks T as a saved-record class of the process-wide provider; call before
// the first request of any record (later is an error: it would never load).
// A class entered twice is entered once.
template <class T>
void InitPlayerData() {
    if (PlayerDataProvider::IsInstanceMade())
        throw std::logic_error(std::string("Saved-record class entered after the records were loaded: ") +
                               typeid(T).name());
    auto& classes = PlayerDataProvider::Classes();
    for (const auto& entry : classes)
        if (entry.type == std::type_index(typeid(T))) return;
    classes.push_back({std::type_index(typeid(T)), [] { return std::unique_ptr<PlayerDataRecord>(new T()); }});
}

} // namespace Kestrine
