// A headless frame of the demo city allocates nothing once the game has
// settled: this binary replaces the global operator new with one that counts
// the allocations made on the test's own thread while it is asked to.
// KESTRINE_ALLOC_TRACE=N prints the call stacks of the first N counted ones.
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "tests/support/EmptyLanes.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;
long g_traceLeft = -1;

void Count() {
    if (!t_counting) return;
    ++t_allocations;
    if (g_traceLeft <= 0) return;
    --g_traceLeft;
    t_counting = false; // backtrace may allocate on its first use
    void* frames[24];
    const int depth = backtrace(frames, 24);
    const char line[] = "---- allocation in a settled frame\n";
    (void)!write(2, line, sizeof(line) - 1);
    backtrace_symbols_fd(frames, depth, 2);
    t_counting = true;
}

void* Allocate(std::size_t size) {
    Count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count();
    const std::size_t alignment = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// The nothrow forms too, or the library's would pair its own allocator with our free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

TEST(FrameAllocation, ASettledHeadlessFrameOfTheDemoCityAllocatesNothing) {
    if (const char* trace = std::getenv("KESTRINE_ALLOC_TRACE")) g_traceLeft = std::atol(trace);
    // The scripted walk keeps the player, the camera and the street moving while frames are counted.
    Kestrine::Testing::WithStartScene(
        [](Host::AppContext& app) {
            const auto frame = [&] { app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta); };
            // No new traffic: a car placed from the traffic pool still allocates,
            // a known cost not yet removed (its first placement starts it, which
            // reads and meshes its voxels; a police car's cone view is made anew).
            Host::Ecs::World* world = nullptr;
            ASSERT_TRUE(Kestrine::ServiceLocator::TryGet(world) && world);
            Kestrine::Testing::StopNewTraffic(*world);
            for (int i = 0; i < 120; ++i) frame(); // pools, lists and caches reach their sizes
            constexpr int kCounted = 240;
            t_allocations = 0;
            t_counting = true;
            for (int i = 0; i < kCounted; ++i) frame();
            t_counting = false;
            EXPECT_EQ(t_allocations, 0) << "allocations in " << kCounted << " settled frames";
        },
        {"--input-script", "content/Input/WalkDownTheStreet.txt"});
}
