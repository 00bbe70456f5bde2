#pragma once

#include "ecs/Entity.h"
#include "engine/Describe.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

#include <cstdint>
#include <memory>

namespace Tandrel {

class Colors;

// The visual of a numbered cube. It also makes the cube's entity one frame after it starts,
// which is how cubes enter the level's world.
class CubeView : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<CubeView>& type);

    int32_t Number = 0;
    Engine::Ref<Engine::TextLabel> Label;
    Ecs::Entity Entity;
    Engine::Ref<Engine::MeshRenderer> Renderer;
    Engine::Ref<Engine::SceneObject> Root; // the body: animated by the slide, (1, 1, 1) at rest
    std::shared_ptr<const Engine::ColorBlock> PropertyBlock;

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

// The player's cube: a cube view with a hint arrow, an idle animation and a trail. Its
// template also rings the body with a marker, so the player's cube stands out from every
// other cube of its number for the whole level.
class StartCube final : public CubeView {
public:
    static void Describe(Engine::TypeBuilder<StartCube>& type);

    // The nudge: the body and its number swing out by a little over half of NudgePunch
    // (world units) and settle back, in NudgeSeconds.
    static constexpr float NudgeSeconds = 0.15f;
    static constexpr float NudgePunch = 0.2f;

    Engine::Ref<Engine::SceneObject> Arrow;
    Engine::Ref<Engine::TrailRenderer> TrailRenderer;
    Engine::Ref<Engine::Animator> StartAnimation;

    // Shows that a swipe toward `direction` (in the world, along the ground) was heard though
    // nothing could move: the body and its number lean that way and come back. The cube's own
    // transform, which is where it logically stands, never moves. A nudge still running
    // starts over.
    void Nudge(const Engine::Vector3& direction);
    // Puts the body and number back at rest at once: a slide that starts takes over.
    void StopNudge();
    bool IsNudging() const { return _nudge.IsActive(); }

protected:
    void OnCreateEntity() override;
    void OnSetNumber(Colors& colors) override;

private:
    void PlaceNudged(const Engine::Vector3& offset);

    Engine::TweenHandle _nudge;
    Engine::Vector3 _nudgeOffset{0.0f, 0.0f, 0.0f};
};

} // namespace Tandrel
