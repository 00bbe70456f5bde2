#include "app/tandrel/Headless.h"

#include "app/tandrel/Startup.h"
#include "levels/LevelCycle.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/GameTypes.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/SqlitePreferenceStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace Tandrel::App {

int RunHeadless(const Options& options, const char* argv0)
{
    RegisterGameTypes();
    int errors = 0;
    Engine::Log::SetSink([&errors](const Engine::LogLine& line) {
        if (line.Level == Engine::LogLevel::Error || line.Level == Engine::LogLevel::Exception)
            ++errors;
    });

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.AssetsDirectory = ResolveAssets(options.AssetsDirectory, argv0);
    // A headless run never touches a player's progress unless told where to keep it.
    runtimeOptions.Preferences = options.DataDirectory.empty()
                                     ? std::unique_ptr<Engine::IPreferenceStore>(new Engine::MemoryPreferenceStore())
                                     : Engine::SqlitePreferenceStore::Open(options.DataDirectory);
    runtimeOptions.Clock = std::make_unique<Engine::FixedClock>(1.0f / 60.0f);
    runtimeOptions.Facts.Dpi = options.Dpi.value_or(160.0f);
    runtimeOptions.Facts.RefreshRate = 60;
    runtimeOptions.Facts.ScreenSize = {720, 1280};

    std::unique_ptr<Engine::Runtime> runtime;
    try {
        runtime = std::make_unique<Engine::Runtime>(std::move(runtimeOptions));
        LoadConfiguration(runtime->GetAssets());
        if (!runtime->GetAssets().HasScene("Boot"))
            throw Engine::AssetError(runtime->GetAssets().Root().string() + ": no scenes/Boot.json");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel: %s\n", e.what());
        Engine::Log::SetSink(nullptr);
        return 2;
    }

    if (options.Level)
        Progress::SetCurrentLevel(*options.Level);
    runtime->LoadScene("Boot");
    int frames = 0;
    for (; frames < options.Frames && !runtime->QuitRequested(); ++frames)
        runtime->RunFrame();

    nlohmann::json outcome;
    const GameData* gameData = Service<GameData>::Get();
    const SceneData* sceneData = Service<SceneData>::Get();
    const int32_t level = gameData ? gameData->Level : Progress::CurrentLevel();
    const int32_t cycle = Helper::GetCycleIndex(level);
    outcome["scene"] = runtime->ActiveSceneName();
    outcome["level"] = level;
    outcome["cycle"] = cycle;
    outcome["mirrored"] = cycle % 2 == 1 || (sceneData && sceneData->Flip);
    outcome["state"] = ToString(gameData ? gameData->State : State::None);
    outcome["current_level"] = Progress::CurrentLevel();
    outcome["max_level"] = Progress::MaxLevel();
    outcome["frames"] = frames;
    std::cout << outcome.dump() << std::endl;

    runtime.reset();
    ResetServices();
    Engine::Log::SetSink(nullptr);
    return errors > 0 ? 3 : 0;
}

} // namespace Tandrel::App
