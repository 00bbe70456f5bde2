#pragma once

#include "engine/Describe.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// Per-renderer colour overrides on top of a shared material. A palette keeps one block per
// tile value and hands the same block to every renderer showing that value, so blocks are
// shared through std::shared_ptr and must not be edited behind the renderers' backs unless
// every one of them is meant to change.
class ColorBlock {
public:
    void SetColor(std::string_view property, const Color& color);
    bool TryGetColor(std::string_view property, Color& out) const;
    bool Empty() const { return _colors.empty(); }
    void Clear() { _colors.clear(); }
    const std::map<std::string, Color, std::less<>>& Colors() const { return _colors; }

private:
    std::map<std::string, Color, std::less<>> _colors;
};

// A mesh from the renderer's small built-in set ("cube", "cell", "arrow", "plane") drawn with
// a shared material and an optional colour block. The null back end draws nothing, so this
// is the whole truth about what the player would see.
class MeshRenderer final : public Component {
public:
    static void Describe(Engine::TypeBuilder<MeshRenderer>& type);

    std::string Mesh;
    Material* SharedMaterial = nullptr;
    bool Visible = true;

    // nullptr removes the overrides and the material shows through again.
    void SetPropertyBlock(std::shared_ptr<const ColorBlock> block) { _block = std::move(block); }
    const std::shared_ptr<const ColorBlock>& PropertyBlock() const { return _block; }
    // The colour the renderer draws `property` with: the block wins over the material, and
    // white stands in when neither has it (what an unset shader property reads as).
    Color EffectiveColor(std::string_view property) const;

private:
    std::shared_ptr<const ColorBlock> _block;
};

// Text drawn in the scene, facing the camera (tile numbers, level titles).
class TextLabel final : public Component {
public:
    static void Describe(Engine::TypeBuilder<TextLabel>& type);

    std::string Text;
    // Qualified: a member named like its type would otherwise change what `Color` means here.
    Engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    float FontSize = 1.0f;
};

struct TrailPoint {
    Vector3 Position;
    double Stamp;
};

// A fading ribbon behind a moving object (a sliding cube). It samples the object's world
// position once per frame while it moves; the renderer draws the points from oldest to
// newest, blending EndColor to StartColor.
class TrailRenderer final : public Component {
public:
    static void Describe(Engine::TypeBuilder<TrailRenderer>& type);

    Color StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color EndColor{1.0f, 1.0f, 1.0f, 0.0f};
    float Time = 0.3f; // seconds a point lives
    float Width = 0.3f;
    bool Emitting = true;

    // Oldest first.
    const std::deque<TrailPoint>& Points() const { return _points; }
    // Drops the trail at once, e.g. before a pooled cube reappears somewhere else.
    void Clear() { _points.clear(); }

protected:
    void Update() override;

private:
    std::deque<TrailPoint> _points;
};

// Idle animations without keyframes: each state is a small formula on the transform.
//   "Idle"   leaves the transform alone.
//   "Pulse"  breathes the local scale around the scale it had on entering the state.
//   "Spin"   turns the object about its local y axis.
// A disabled animator leaves the transform exactly where it last put it; whoever disabled it
// puts the scale back.
class Animator final : public Component {
public:
    static void Describe(Engine::TypeBuilder<Animator>& type);

    std::string State = "Idle";
    float Amplitude = 0.08f; // Pulse: fraction of the base scale
    float Period = 1.2f;     // Pulse: seconds per breath
    float DegreesPerSecond = 90.0f; // Spin

    // Switches state; playing the state already running keeps its phase, so a view can call
    // it every time it refreshes without the pulse jumping.
    void Play(std::string state);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Enter();

    std::string _entered;
    bool _hasEntered = false;
    Vector3 _baseScale{1.0f, 1.0f, 1.0f};
    float _elapsed = 0.0f;
};

// Marks an object whose look, and its children's (their motion, fades and trails), is a hint
// looping until the player acts (a tutorial hand): a window that draws on demand draws it at
// its idle rate, as it does an Animator's pulse or spin.
class IdleMotion final : public Component {};

// The box a ray can hit, in its object's local space. Its world shape is the local box under
// the object's whole LocalToWorld: rotations and non-uniform scales of the object and its
// parents all apply. The list of colliders a ray may hit is kept in Physics.cpp, which is why
// the hooks below are defined there.
class BoxCollider final : public Component {
public:
    static void Describe(Engine::TypeBuilder<BoxCollider>& type);

    Vector3 Center{0.0f, 0.0f, 0.0f};
    Vector3 Size{1.0f, 1.0f, 1.0f};

    ~BoxCollider() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
