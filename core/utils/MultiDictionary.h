// A map from a key to a list of values.
#pragma once

#include <map>
#include <vector>

namespace Kestrine {

template <class TKey, class TValue>
class MultiDictionary {
public:
    std::map<TKey, std::vector<TValue>> Dictionary;

    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(Dictionary.size());
        for (const auto& entry : Dictionary) keys.push_back(entry.first);
        return keys;
    }
    void Add(const TKey& key, TValue value) { Dictionary[key].push_back(std::move(value)); }
    // The key's list, or nothing.
    const std::vector<TValue>* Get(const TKey& key) const {
        const auto found = Dictionary.find(key);
        return found == Dictionary.end() ? nullptr : &found->second;
    }
    bool ContainsKey(const TKey& key) const { return Dictionary.count(key) != 0; }
};

} // namespace Kestrine
