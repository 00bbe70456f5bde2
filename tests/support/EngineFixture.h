#pragma once

#include "support/Files.h"
#include "support/RecordingStore.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace Tandrel::Testing {

// A real engine over a private copy of the shipped assets, with the game's types registered,
// an in-memory preference store the test can read and the log captured. Each runtime is a
// fresh game: its services and other state are its own and go with it.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    // Starts a runtime over the assets copy (edit `Assets` first to change what it loads),
    // ending the previous one with its store, registrations and state.
    Engine::Runtime& Start(Engine::Platform facts = {});
    Engine::Runtime& Runtime() { return *_runtime; }
    void RunFrames(int count);
    // Loads the boot scene and runs frames until the level's composition root has built its
    // pipeline and the one frame after it has passed; fails the test if that never happens.
    void BootToLevel();
    // Runs frames until a level's pipeline exists (at most `limit`); false if it never does.
    bool RunUntilLevelBuilt(int limit = 10);

    // Top-level objects of the scene now loaded, persistent ones left out.
    std::vector<Engine::SceneObject*> LevelRoots() const;

    AssetsCopy Assets;
    RecordingStore* Store = nullptr;
    Engine::LogCapture Log;

private:
    std::unique_ptr<Engine::Runtime> _runtime;
};

} // namespace Tandrel::Testing
