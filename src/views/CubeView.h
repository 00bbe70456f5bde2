#pragma once

#include "ecs/Entity.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>

namespace Tandrel {

class Colors;

// The visual of a numbered cube. It also makes the cube's entity one frame after it starts,
// which is how cubes enter the level's world.
class CubeView : public Engine::Component {
public:
    int32_t Number = 0;
    Engine::Ref<Engine::TextLabel> Label;
    Ecs::Entity Entity;
    Engine::Ref<Engine::MeshRenderer> Renderer;
    Engine::Ref<Engine::SceneObject> Root; // the body: animated by the slide, (1, 1, 1) at rest
    std::shared_ptr<const Engine::ColorBlock> PropertyBlock;
    // Order in which the views made their entities in this run (the first is 1).
    long long CreationOrder = 0;

    // Shows `cubeNumber` with the palette; does not change Number.
    void SetNumber(Colors& colors, int32_t cubeNumber);

protected:
    void Start() override;
    virtual void OnCreateEntity() {}
    virtual void OnSetNumber(Colors&) {}

private:
    Engine::Routine CreateEntity();
    float _labelSize = 0.0f; // the authored size, for two digits
};

// The player's cube: a cube view with a hint arrow, an idle animation and a trail.
class StartCube final : public CubeView {
public:
    Engine::Ref<Engine::SceneObject> Arrow;
    Engine::Ref<Engine::TrailRenderer> TrailRenderer;
    Engine::Ref<Engine::Animator> StartAnimation;

protected:
    void OnCreateEntity() override;
    void OnSetNumber(Colors& colors) override;
};

} // namespace Tandrel
