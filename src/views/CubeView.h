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
#include <vector>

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

    // The bump of a blocked swipe: the body and its number go out by the reach they are given,
    // squash against what stopped them and come back, in NudgeSeconds.
    static constexpr float NudgeSeconds = 0.32f;
    // A quarter of a cell where nothing stands in the way (an edge, a hole): far enough to see
    // on a phone, short of looking like a step.
    static constexpr float NudgeReach = 0.25f;
    // Of the body's width along the swipe at the height of the squash; the sides bulge by half.
    static constexpr float NudgeSquash = 0.16f;
    // The body's half width (the cube mesh's), so the squashed body keeps its front at contact.
    static constexpr float BodyHalfWidth = 0.43f;

    // The chevrons round the cube before its first move: Arrow holds them all; each of Ways
    // points out along its own +x and shows only while the cube can go that way, and none
    // while the tutorial's hand teaches (one lesson at a time).
    Engine::Ref<Engine::SceneObject> Arrow;
    std::vector<Engine::Ref<Engine::SceneObject>> Ways;
    Engine::Ref<Engine::TrailRenderer> TrailRenderer;
    Engine::Ref<Engine::Animator> StartAnimation;

    // Shows that a swipe toward `direction` (in the world, along the ground) was heard though
    // nothing could move: the body and its number go `reach` (world units) that way, squash on
    // contact and come back. The cube's own transform, which is where it logically stands,
    // never moves. A nudge still running starts over.
    void Nudge(const Engine::Vector3& direction, float reach = NudgeReach);
    // Puts the body and number back at rest at once: a slide that starts takes over.
    void StopNudge();
    bool IsNudging() const { return _nudge.IsActive(); }

protected:
    void Update() override;
    void OnCreateEntity() override;
    void OnSetNumber(Colors& colors) override;

private:
    // `t` runs 0 to 1 over the nudge.
    void PlaceNudged(float t);
    void PlaceBody(const Engine::Vector3& offset, const Engine::Vector3& scale);

    Engine::TweenHandle _nudge;
    float _nudgeTime = 0.0f;
    Engine::Vector3 _nudgeWay{0.0f, 0.0f, 0.0f}; // in the view's space, unit length
    float _nudgeReach = 0.0f;
};

} // namespace Tandrel
