#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"

#include "ecs/Systems.h"
#include "ecs/World.h"
#include "engine/Describe.h"
#include "engine/FrameServices.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

#include <memory>

namespace Tandrel {

// The composition root of a level: builds the level's world and system pipeline when the
// scene starts, runs the pipeline every frame and tears both down with the scene.
class Game final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Game>& type);

    Engine::Ref<Tandrel::SceneData> SceneData;
    Tandrel::Configuration* Configuration = nullptr;
    std::shared_ptr<Tandrel::GameData> GameData;

    bool HasPipeline() const { return _systems != nullptr; }
    void Validate() const override;
    Ecs::World* World() const { return _world.get(); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Routine Starting();

    // Shared with the registry, so a late reader never sees a freed world.
    std::shared_ptr<Ecs::World> _world;
    // What the systems read of the frame and change in the scene, over this game's runtime;
    // it outlives the pipeline that holds it.
    std::unique_ptr<Engine::RuntimeFrameServices> _frame;
    std::unique_ptr<Ecs::Systems> _systems;
};

// The boot scene's one object: registers the settings, starts the services and loads the
// stored level.
class Boot final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Boot>& type);

    Tandrel::Configuration* Configuration = nullptr;

    void Validate() const override;

protected:
    void Start() override;

private:
    Engine::Routine Starting();
};

} // namespace Tandrel
