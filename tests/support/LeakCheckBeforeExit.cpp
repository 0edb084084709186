// Sanitizer builds only: runs the leak check when the last test has ended,
// while every thread still sits still. At exit Mesa tears its worker threads
// down from its own exit handlers, and the leak checker stopping the world
// while they go can crash.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
