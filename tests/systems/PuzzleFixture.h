#pragma once

#include "support/LevelReady.h"
#include "levels/LoadingScreen.h"
#include "model/Components.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "shell/GameTypes.h"
#include "ui/Screens.h"
#include "systems/TestLevels.h"
#include "ui/UI.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Tandrel::Testing {

// A real runtime over the shipped assets (or a given folder), booted like the game: the
// boot scene, then the stored level. Drags go through the real input path.
class PuzzleFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameTypes(); }

    void Boot(int level = 0, std::filesystem::path assets = TestAssets(), float step = 1.0f / 60.0f)
    {
        Engine::RuntimeOptions options;
        options.Clock = std::make_unique<Engine::FixedClock>(step);
        options.AssetsDirectory = std::move(assets);
        options.InputSource = &input;
        options.Facts.Dpi = 160.0f;
        options.Facts.ScreenSize = screenSize;
        if (androidBridge) {
            options.Facts.IsAndroid = true;
            options.Facts.AndroidBridge = androidBridge;
        }
        // The previous game goes first: it is current until it ends.
        runtime.reset();
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
        runtime->SetUiPass(&uiPass);
        if (simulatedAds) {
            Wrappers::IronSourceWrapper::DeclareAdPlatform(true);
            Wrappers::SetSimulatedAdMode(*simulatedAds);
        }
        Progress::SetCurrentLevel(level);
        runtime->LoadScene("Boot");
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runtime->RunFrame();
    }

    // Runs frames until the level is playing with its cubes on the grid (at most 20).
    void UntilReady()
    {
        for (int i = 0; i < 20; ++i) {
            runtime->RunFrame();
            if (Testing::LevelTakesSwipes())
                return;
        }
        FAIL() << "the level never became ready";
    }

    // One drag: press at the centre, one move past the threshold, release (three frames).
    void Drag(char letter, float extra = 1.0f)
    {
        const Engine::Vector2 centre{360.0f, 640.0f};
        Engine::Vector2 direction{0.0f, 0.0f};
        switch (letter) {
        case 'R': direction = {1.0f, 0.0f}; break;
        case 'L': direction = {-1.0f, 0.0f}; break;
        case 'U': direction = {0.0f, 1.0f}; break;
        default: direction = {0.0f, -1.0f}; break;
        }
        const Engine::Vector2 end = centre + direction * (static_cast<float>(Data()->SensitivityInPixels) + extra);
        input.Press(centre);
        runtime->RunFrame();
        input.Move(end);
        runtime->RunFrame();
        input.Release(end);
        runtime->RunFrame();
    }

    void UntilRest(int limit = 240)
    {
        for (int i = 0; i < limit; ++i) {
            if (Service<Ecs::World>::Get()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty())
                return;
            runtime->RunFrame();
        }
        FAIL() << "the cube never came to rest";
    }

    void Play(const std::string& swipes)
    {
        for (char c : swipes) {
            if (Data()->State == State::Win)
                return;
            Drag(c);
            UntilRest();
        }
    }

    // The undo key, as a keyboard sends it, then frames until the undo has been shown.
    void PressUndo()
    {
        Engine::PointerSample press;
        press.Position = {360.0f, 640.0f};
        press.UndoKey = true;
        input.Queue(press);
        runtime->RunFrame();
        for (int i = 0; i < 120 && Data()->Undoing; ++i)
            runtime->RunFrame();
        ASSERT_FALSE(Data()->Undoing) << "the undo never ended";
        Frames(2);
    }

    GameData* Data() { return Service<GameData>::Get(); }
    SceneData* Scene() { return Service<SceneData>::Get(); }
    UI::UI* Ui() { return Service<UI::UI>::Get(); }
    Ecs::World* World() { return Service<Ecs::World>::Get(); }

    // The player's cube (the first one made when there are several).
    Ecs::Entity PlayerEntity()
    {
        auto& players = World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position, Player>>>();
        Ecs::Entity best;
        long long order = 0;
        for (int i = 0; i < players.GetCount(); ++i) {
            const Ecs::Entity entity = players.GetEntity(i);
            const long long made = entity.Get<CreationOrder>().value;
            if (CubeViewOf(entity) && (!best.Owner || made < order)) {
                best = entity;
                order = made;
            }
        }
        return best;
    }

    bool WinScreenShown()
    {
        UI::WinScreen* win = Ui() ? Ui()->WinScreen.Get() : nullptr;
        return win && win->Object().ActiveInHierarchy();
    }

    Engine::InjectedInput input;
    Engine::UiPass uiPass;
    // Set before Boot for a screen of another shape (pixels).
    Engine::Vector2Int screenSize{720, 1280};
    // Set before Boot to run as on Android, with this bridge standing in for the platform.
    Engine::IAndroidBridge* androidBridge = nullptr;
    // Set before Boot to declare an ad network, played by the simulated SDK in this mode.
    std::optional<Wrappers::SimulatedAdMode> simulatedAds;
    std::unique_ptr<Engine::Runtime> runtime;
};

} // namespace Tandrel::Testing
