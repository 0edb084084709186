// Small array helpers. Add and the removals return a new array; indices must
// lie within bounds (checked, as programming errors).
#pragma once

#include "host/random/IRandom.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Kestrine {

struct ArrayExtensions {
    // element at index, or at the end when index is negative; index <= size.
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, T element, int index) {
        if (index > static_cast<int>(array.size())) throw std::out_of_range("Add: index past the end");
        std::vector<T> result = array;
        result.insert(index < 0 ? result.end() : result.begin() + index, std::move(element));
        return result;
    }
    // Without the first equal element; the same array when there is none.
    template <class T>
    static const std::vector<T>& Remove(const std::vector<T>& array, const T& element, std::vector<T>& storage) {
        const auto found = std::find(array.begin(), array.end(), element);
        if (found == array.end()) return array;
        storage = array;
        storage.erase(storage.begin() + (found - array.begin()));
        return storage;
    }
    template <class T>
    static std::vector<T> Remove(const std::vector<T>& array, const T& element) {
        std::vector<T> storage;
        return Remove(array, element, storage);
    }
    template <class T>
    static std::vector<T> RemoveAt(const std::vector<T>& array, int index) {
        if (index < 0 || index >= static_cast<int>(array.size())) throw std::out_of_range("RemoveAt: index outside");
        std::vector<T> result = array;
        result.erase(result.begin() + index);
        return result;
    }
    template <class T>
    static bool Contains(const std::vector<T>& array, const T& element) {
        return std::find(array.begin(), array.end(), element) != array.end();
    }
    // For arrays of pointers; nullRefIndex gets the first empty index or -1.
    template <class T>
    static bool IsAnyNullInside(const std::vector<T>& array, int& nullRefIndex) {
        for (size_t i = 0; i < array.size(); ++i)
            if (!array[i]) {
                nullRefIndex = static_cast<int>(i);
                return true;
            }
        nullRefIndex = -1;
        return false;
    }
    template <class T>
    static bool IsNullOrEmpty(const std::vector<T>* array) {
        return !array || array->empty();
    }
    // An element at a uniform index; the array must not be empty.
    template <class T>
    static const T& GetRandom(const std::vector<T>& array, Host::IRandom& random) {
        if (array.empty()) throw std::out_of_range("GetRandom of an empty array");
        return array[static_cast<size_t>(random.Range(0, static_cast<int>(array.size())))];
    }
};

} // namespace Kestrine
