#include "levels/LoadingScreen.h"
#include "model/Service.h"
#include "shell/Game.h"

#include "support/EngineFixture.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

namespace Tandrel {
namespace {

using LoadingScreenTest = Testing::EngineFixture;

std::size_t RootsNamed(Engine::Runtime& runtime, const std::string& name)
{
    std::size_t n = 0;
    for (Engine::SceneObject* root : runtime.RootObjects())
        n += root->Name() == name;
    return n;
}

TEST_F(LoadingScreenTest, TemplateWithoutTheOverlayLeavesNoObjectsBehind)
{
    // Every level start asks for the overlay again; a template that cannot make one must not
    // leave another kept-forever object each time.
    Assets.Write("templates/LoadingScreen.json",
                 R"({"object": {"name": "Loading Screen", "active": false, "components": []}})");
    Start();
    BootToLevel();
    LevelStart::LoadLevel();
    ASSERT_TRUE(RunUntilLevelBuilt());
    RunFrames(2);

    EXPECT_EQ(Service<LoadingScreen>::Get(), nullptr);
    EXPECT_LE(RootsNamed(Runtime(), "Loading Screen"), 1u);
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "LoadingScreen"));
    EXPECT_EQ(Log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(Log.Count(Engine::LogLevel::Exception), 0u);
}

} // namespace
} // namespace Tandrel
