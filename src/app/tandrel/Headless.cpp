#include "app/tandrel/Headless.h"

#include "app/tandrel/Startup.h"
#include "app/tandrel/SwipeDriver.h"
#include "levels/LevelCycle.h"
#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/GameProbe.h"
#include "model/Rules.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/Session.h"
#include "ui/Screens.h"
#include "ui/UI.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace Tandrel::App {
namespace {
// What a replay or a test wants to know about the board at the end of the run.
void DescribePuzzle(nlohmann::json& outcome, const GameData* gameData, const SceneData* sceneData)
{
    outcome["target"] = sceneData ? sceneData->TargetNumber : 0;
    outcome["swipes"] = gameData ? gameData->SwipeNumber : 0;
    Ecs::World* world = Service<Ecs::World>::Get();
    outcome["cubes"] = world ? world->GetFilter<Ecs::Filter<Ecs::Inc<Cube>>>().GetCount() : 0;
    const Ecs::Entity first = GameProbe::FirstPlayer();
    const bool shown = CubeViewOf(first) != nullptr;
    outcome["player"] = shown ? nlohmann::json(first.Get<Cube>().Number) : nlohmann::json();
    outcome["player_cell"] = shown ? nlohmann::json::array({first.Get<Position>().value.x, first.Get<Position>().value.y})
                                   : nlohmann::json();
    int painted = 0;
    if (sceneData)
        for (const auto& cell : sceneData->GridData.Cells)
            if (const CellView* view = CellViewOf(cell))
                if (const Engine::MeshRenderer* renderer = view->Renderer.Get(); renderer && renderer->PropertyBlock())
                    ++painted;
    outcome["painted"] = painted;
    outcome["win_screen"] = GameProbe::WinScreenShown();
    UI::UI* ui = Service<UI::UI>::Get();
    UI::GameScreen* game = ui ? ui->GameScreen.Get() : nullptr;
    Engine::Button* skip = game ? game->SkipLevelButton.Get() : nullptr;
    outcome["skip_button"] = skip != nullptr && skip->Object().ActiveInHierarchy();
    outcome["skin"] = Progress::CurrentSkin();
    // The hint on screen: the swipe's letter; none (null) when no hint shows or it points at
    // the restart button, which "lost" then tells.
    const bool hint = gameData && gameData->Hint != SwipeDirection::None;
    outcome["hint"] = hint ? nlohmann::json(std::string(1, Levels::MoveLetters[static_cast<int32_t>(gameData->Hint) - 1]))
                           : nlohmann::json();
    outcome["lost"] = gameData != nullptr && gameData->Lost;
    // The path and what the win made of it; "par" and "stars" are null on a level whose start
    // has no exact answer.
    const bool rated = gameData && gameData->HasPar();
    outcome["moves"] = gameData ? gameData->Moves : 0;
    outcome["par"] = rated ? nlohmann::json(gameData->Par) : nlohmann::json();
    outcome["stars"] = rated ? nlohmann::json(gameData->State == State::Win ? gameData->Stars : 0) : nlohmann::json();
    outcome["undos"] = gameData ? gameData->Undos : 0;
}
} // namespace

int RunHeadless(const Options& options, const char* argv0)
{
    Session session;
    // The null back ends: a fixed step, a scripted pointer on a 720×1280 screen, no drawing
    // and no sound device. A headless run never touches a player's progress unless told
    // where to keep it.
    Engine::InjectedInput input;
    HostParts parts = CommandLineParts(options, argv0);
    parts.DataDirectory = options.DataDirectory;
    parts.Clock = std::make_unique<Engine::FixedClock>(1.0 / 60.0);
    parts.Input = &input;
    parts.Facts.Dpi = options.Dpi.value_or(160.0f);
    parts.Facts.DisplayScale = options.DisplayScale.value_or(0.0f);
    parts.Facts.RefreshRate = 60;
    parts.Facts.ScreenSize = {720, 1280};
    try {
        session.Start(std::move(parts));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tandrel: %s\n", e.what());
        return 2;
    }

    Engine::Runtime& runtime = session.Runtime();
    SwipeDriver driver(options.Swipes, input, {360.0f, 640.0f});
    int frames = 0;
    while (frames < options.Frames && !runtime.QuitRequested()) {
        if (!options.Swipes.empty())
            driver.BeforeFrame();
        runtime.RunFrame();
        ++frames;
        if (!options.Swipes.empty() && driver.AfterFrame())
            break;
    }

    nlohmann::json outcome;
    const Configuration& configuration = session.Settings();
    const GameData* gameData = Service<GameData>::Get();
    const SceneData* sceneData = Service<SceneData>::Get();
    const int32_t level = gameData ? gameData->Level : Progress::CurrentLevel();
    // From the loaded settings: a run of no frames never got as far as registering them.
    const int32_t cycle = LevelCycle::GetCycleIndex(level, static_cast<int32_t>(configuration.Levels.size()),
                                                configuration.NonRepeatLevelOffset);
    outcome["scene"] = runtime.ActiveSceneName();
    outcome["level"] = level;
    outcome["cycle"] = cycle;
    outcome["mirrored"] = Levels::MirroredPass(cycle, sceneData && sceneData->Flip);
    outcome["state"] = ToString(gameData ? gameData->State : State::None);
    outcome["current_level"] = Progress::CurrentLevel();
    outcome["max_level"] = Progress::MaxLevel();
    outcome["frames"] = frames;
    DescribePuzzle(outcome, gameData, sceneData);
    outcome["best_stars"] = Progress::StarsFor(level);
    std::cout << outcome.dump() << std::endl;

    session.Stop();
    return session.ExitCode();
}

} // namespace Tandrel::App
