#pragma once

#include "engine/Math.h"

#include <cstdint>

struct ImDrawData;

namespace Engine {
class Runtime;
}

namespace Engine::Backends {

// What a frame would show, boiled down so that two frames can be told apart without drawing
// either: a hash of everything the scene renderer would draw (camera, shapes, colours, text),
// with idle animation hashed apart (the motion an Animator's pulse or spin gives whatever it
// carries, and all an IdleMotion's hint shows), and whether a trail is up (it fades with the clock alone),
// among the idle animations or not.
struct SceneLook {
    std::uint64_t Still = 0;
    std::uint64_t Idle = 0;
    bool Fading = false;
    bool IdleFading = false;
};

// One walk over the live tree, as the renderer walks it.
SceneLook LookOf(Runtime& runtime, Vector2Int screen);
// The interface's vertices, indices, clip rectangles and textures; 0 for no draw data.
std::uint64_t LookOf(const ImDrawData* data);

// Draws on demand: a frame whose look is the one last presented is neither drawn nor
// presented, so a scene at rest costs the rasteriser nothing. Anything that changes what is
// seen draws at once; a scene where only idle animations move draws at IdleRate, smooth for a
// slow breath at a fraction of the work.
class DrawDemand {
public:
    static constexpr double IdleRate = 24.0; // frames a second

    // The next frame draws whatever it looks like: the window was exposed or resized, a
    // screenshot wants it, the renderer has just started.
    void Force() { _forced = true; }

    // Whether the frame at `now` (seconds) is drawn and presented; if so it is taken as the
    // one on screen.
    bool Decide(const SceneLook& scene, std::uint64_t interface, double now);

private:
    bool _forced = true;
    bool _drawnOnce = false;
    SceneLook _shown;
    std::uint64_t _shownInterface = 0;
    double _shownAt = 0.0;
};

} // namespace Engine::Backends
