// Unmanaged cell storage that can be handed to worker jobs. A NativeArray is
// a small handle: copies refer to the same storage, and one owner frees it
// with Dispose. After Dispose every copy reports !IsCreated() instead of
// pointing at freed memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

namespace VoxelEngine {

// How long storage lives; kept for the callers' intent, all kinds share one heap.
enum class Allocator { Persistent, TempJob, Temp };

template <typename T>
class NativeArray {
public:
    NativeArray() = default;
    // Zero-filled storage of length elements.
    NativeArray(int length, Allocator allocator = Allocator::Persistent) : _block(std::make_shared<Block>()) {
        assert(length >= 0);
        _block->length = length;
        _block->data = std::make_unique<T[]>(static_cast<size_t>(length)); // value-initialised
    }
    // A copy of the given elements.
    NativeArray(std::span<const T> source, Allocator allocator = Allocator::Persistent)
        : NativeArray(static_cast<int>(source.size()), allocator) {
        if (!source.empty())
            std::memcpy(_block->data.get(), source.data(), source.size_bytes());
    }

    bool IsCreated() const { return _block && _block->data; }
    int Length() const { return IsCreated() ? _block->length : 0; }
    T* Data() const { return IsCreated() ? _block->data.get() : nullptr; }
    std::span<T> AsSpan() const { return {Data(), static_cast<size_t>(Length())}; }

    T& operator[](int index) const {
        assert(IsCreated() && index >= 0 && index < _block->length);
        return _block->data[index];
    }

    // Frees the storage for every copy of the handle; harmless when already freed.
    void Dispose() {
        if (_block) {
            _block->data.reset();
            _block->length = 0;
        }
    }

private:
    struct Block {
        std::unique_ptr<T[]> data;
        int length = 0;
    };
    std::shared_ptr<Block> _block;
};

} // namespace VoxelEngine
