#pragma once

#include "engine/Math.h"

#include <cstdint>
#include <cstring>
#include <string_view>

struct ImDrawData;

namespace Engine {
class Runtime;
}

namespace Engine::Backends {

// FNV-1a over 64-bit words: order-sensitive, cheap enough for every vertex of the interface.
class LookHash {
public:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            Word(word);
        }
        std::uint64_t tail = size;
        for (; i < size; ++i)
            tail = (tail << 8) | bytes[i];
        Word(tail);
    }
    template <typename T>
    void Value(const T& value)
    {
        Bytes(&value, sizeof(T));
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void Word(std::uint64_t word)
    {
        _value ^= word;
        _value *= 0x100000001b3ull;
        _value ^= _value >> 29;
    }
    std::uint64_t Get() const { return _value; }

private:
    std::uint64_t _value = 0xcbf29ce484222325ull;
};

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

// What the interface shows: its drawn lists, and the widget drawer's key of what they were
// drawn from, without and with its idle motion (a button's swell). Lists that changed while
// only the idle part of the key moved are a pulse, which waits for its turn as the scene's do.
struct InterfaceLook {
    std::uint64_t Drawn = 0;
    std::uint64_t Still = 0;
    std::uint64_t Idle = 0;
};

// Draws on demand: a frame whose look is the one last presented is neither drawn nor
// presented, so a scene at rest costs the rasteriser nothing. Anything that changes what is
// seen draws at once; a frame where only idle animations move (the scene's or the interface's)
// draws at IdleRate, smooth for a slow breath at a fraction of the work.
class DrawDemand {
public:
    static constexpr double IdleRate = 24.0; // frames a second

    // The next frame draws whatever it looks like: the window was exposed or resized, a
    // screenshot wants it, the renderer has just started.
    void Force() { _forced = true; }

    // Whether the frame at `now` (seconds) is drawn and presented; if so it is taken as the
    // one on screen.
    bool Decide(const SceneLook& scene, const InterfaceLook& interface, double now);
    // An interface known only by its lists: any change of them is news.
    bool Decide(const SceneLook& scene, std::uint64_t interface, double now)
    {
        return Decide(scene, InterfaceLook{interface, interface, 0}, now);
    }

    // After a Decide that drew: the scene looks as it did in the frame drawn before, and that
    // frame was not forced, so a picture of the scene kept from then shows this one too and
    // only the interface needs drawing over it.
    bool SceneAsShown() const { return _sceneAsShown; }

private:
    bool _forced = true;
    bool _drawnOnce = false;
    bool _sceneAsShown = false;
    SceneLook _shown;
    InterfaceLook _shownInterface;
    double _shownAt = 0.0;
};

// When to give back what the frames before a rest left behind: the driver's working memory of
// the last frame and the C heap's freed pages. Once a scene has shown nothing new for After
// seconds it is not between two frames of an animation (the slowest, the idle pulse, draws at
// DrawDemand::IdleRate), and it may stay so for minutes, or in the background for good.
class RestRelease {
public:
    static constexpr double After = 0.5; // seconds since the last presented frame

    // Once a frame, after it was presented or not, at `now` (seconds): whether this is the
    // moment to give back. Once for each rest that follows a presented frame.
    bool Due(bool presented, double now);

private:
    bool _owed = false;
    double _presentedAt = 0.0;
};

// Gives the C heap's free pages back to the system where the C library can; false where not.
bool TrimHeap();

} // namespace Engine::Backends
