#include "engine/backends/SdlWindow.h"

#include <gtest/gtest.h>

// Tests here open GL through SDL, and SDL closing GL unloads Mesa's driver with a few of its
// blocks still allocated; the leak checker of the sanitizer build would then fail every test
// that drew anything. Pinning the driver once it is loaded (tests load it in their set-up,
// before any test starts) keeps those blocks owned until the process ends.
namespace {
class DriverPin final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Engine::Backends::KeepGraphicsDriversLoaded(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Engine::Backends::KeepGraphicsDriversLoaded(); }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DriverPin());
    return true;
}();
} // namespace
