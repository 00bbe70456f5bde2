/*
 * Builds, runs and tears down one level, and takes the game from the boot scene to its first
 * level. Game's start routine makes the world and the pipeline, registers the world and the
 * level's data in Service, brings up the persistent services and hands the systems their
 * dependencies before Init. Update then runs the pipeline until OnDestroy takes it down, ahead of
 * the world it was built over.
 */
#include "shell/Game.h"

#include "levels/LoadingScreen.h"
#include "model/Service.h"
#include "shell/FullInit.h"
#include "shell/LevelScene.h"
#include "services/IronSourceWrapper.h"
#include "shell/Pipeline.h"
#include "ui/UI.h"
#include "views/ObjectPool.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

#include <fmt/format.h>

namespace Tandrel {

void Game::Validate() const
{
    // A level without either never starts: the board would stand still with no word why.
    if (!SceneData)
        throw Engine::FieldError("field 'SceneData': a level's Game needs its scene data");
    if (!Configuration)
        throw Engine::FieldError("field 'Configuration': a level's Game needs the settings");
}

void Game::Start() { StartRoutine(Starting()); }

Engine::Routine Game::Starting()
{
    Engine::Platform& platform = GetRuntime().GetPlatform();
    platform.TargetFrameRate = platform.RefreshRate;
    Engine::Log::Info(fmt::format("TargetFrameRate: {0} Refresh rate: {1}", platform.TargetFrameRate,
                                  platform.RefreshRate));

    _world = std::make_shared<Ecs::World>();
    _systems = std::make_unique<Ecs::Systems>(*_world);
    GameData = std::make_shared<Tandrel::GameData>();

    Service<Tandrel::SceneData>::Set(SceneData.Get());
    Service<Tandrel::GameData>::Set(GameData);
    // Has to come before FullInit: InitializeUi reads the settings from Service and makes no UI
    // without them.
    Service<Tandrel::Configuration>::Set(Configuration);
    Service<Ecs::World>::Set(_world);

    Startup::FullInit();
    // FullInit has already made the UI root, so this normally returns the registered one. It is
    // null when the template is missing or has no UI component, and the pipeline then goes
    // without.
    UI::UI* ui = Startup::InitializeUi();

    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();

    AddSystems(*_systems);
    // Only what exists is offered: an optional slot nothing fits stays empty, a needed one
    // stops the start-up with the system and the slot named.
    if (ads)
        _systems->Inject(*ads);
    if (Tandrel::SceneData* sceneData = SceneData.Get())
        _systems->Inject(*sceneData);
    _systems->Inject(*GameData);
    if (Configuration)
        _systems->Inject(*Configuration);
    if (ui)
        _systems->Inject(*ui);
    Engine::Runtime& runtime = GetRuntime();
    _frame = std::make_unique<Engine::RuntimeFrameServices>(runtime);
    _systems->InjectAs<Engine::IFrameClock, Engine::IBoardInput, Engine::ISceneObjects>(*_frame);
    _systems->Inject(runtime.GetTweens());
    _systems->Inject(static_cast<const Engine::Platform&>(runtime.GetPlatform()));
    _systems->Init();

    co_await Engine::NextFrame{};
    LoadingScreen::Show(false);
}

void Game::Update()
{
    // Null until the start routine has run and again after OnDestroy.
    if (_systems)
        _systems->Run();
}

void Game::OnDestroy()
{
    ObjectPool::Cached().clear();
    if (!_systems)
        return;
    // The world is made before the pipeline, so it exists whenever _systems does. Service shares
    // the world, so the reset below drops only this object's share; Destroy is what ends it now.
    _systems->Destroy();
    _systems.reset();
    _world->Destroy();
    _world.reset();
}

void Boot::Validate() const
{
    if (!Configuration)
        throw Engine::FieldError("field 'Configuration': the boot needs the settings");
}

void Boot::Start() { StartRoutine(Starting()); }

Engine::Routine Boot::Starting()
{
    Service<Tandrel::Configuration>::Set(Configuration);
    // Installed before LoadLevel, so that the first level is checked too.
    InstallLevelSceneCheck(*Configuration);
    Startup::FullInit();
    co_await Engine::NextFrame{};
    LevelStart::LoadLevel();
}

// --- Fields a data file may set ---

void Game::Describe(Engine::TypeBuilder<Game>& type)
{
    type.Field("SceneData", &Game::SceneData).Required().Field("Configuration", &Game::Configuration).Required();
}

void Boot::Describe(Engine::TypeBuilder<Boot>& type) { type.Field("Configuration", &Boot::Configuration).Required(); }

} // namespace Tandrel
