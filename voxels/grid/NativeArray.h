// Unmanaged cell storage that can be handed to worker jobs. A NativeArray is
// a small handle: copies refer to the same storage, and one owner frees it
// with Dispose. After Dispose every copy reports !IsCreated() instead of
// pointing at freed memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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
        const size_t count = static_cast<size_t>(length);
        const std::align_val_t alignment = AlignmentFor(count);
        T* data = static_cast<T*>(::operator new(count * sizeof(T), alignment));
        std::uninitialized_value_construct_n(data, count);
        _block->data = Storage(data, Free{count, alignment});
        _block->length = length;
    }
    // A copy of the given elements.
    NativeArray(std::span<const T> source, Allocator allocator = Allocator::Persistent)
        : NativeArray(static_cast<int>(source.size()), allocator) {
        if (!source.empty()) std::memcpy(_block->data.get(), source.data(), source.size_bytes());
    }

    bool IsCreated() const { return _block && _block->data; }
    int Length() const { return IsCreated() ? _block->length : 0; }
    T* Data() const { return IsCreated() ? _block->data.get() : nullptr; }
    std::span<T> AsSpan() const { return {Data(), static_cast<size_t>(Length())}; }

    T& operator[](int index) const {
        assert(IsCreated() && index >= 0 && index < _block->length);
        return _block->data.get()[index];
    }

    // Frees the storage for every copy of the handle; harmless when already freed.
    void Dispose() {
        if (_block) {
            _block->data.reset();
            _block->length = 0;
        }
    }

private:
    // Blocks of a page or more start on a page: a job's copy of the cells then
    // sits at the same offset in its page as the grid, where a few bytes apart
    // would make the copy alias in the store buffer and run several times slower.
    static std::align_val_t AlignmentFor(size_t count) {
        constexpr size_t kPage = 4096;
        const size_t alignment = count * sizeof(T) >= kPage ? kPage : alignof(std::max_align_t);
        return std::align_val_t(alignment < alignof(T) ? alignof(T) : alignment);
    }
    struct Free {
        size_t count;
        std::align_val_t alignment;
        void operator()(T* data) const {
            std::destroy_n(data, count);
            ::operator delete(data, alignment);
        }
    };
    using Storage = std::unique_ptr<T, Free>;
    struct Block {
        Storage data;
        int length = 0;
    };
    std::shared_ptr<Block> _block;
};

} // namespace VoxelEngine
