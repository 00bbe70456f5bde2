#pragma once

#include "engine/Math.h"

#include <cstdint>

namespace Engine::Backends {

// A copy of the scene as last drawn in full, before the interface went over it: a frame where
// only the interface moves (a button's pulse) shows the copy and draws the interface again,
// a copy's worth of work instead of the whole scene's. Its GL objects belong to the context
// current at the first Keep; destroy it while that context is still current.
class ScenePicture {
public:
    ScenePicture() = default;
    ~ScenePicture();
    ScenePicture(const ScenePicture&) = delete;
    ScenePicture& operator=(const ScenePicture&) = delete;

    // Copies the window's framebuffer (bound, `size` pixels) as the picture of the scene whose
    // look is `look`. False where a copy cannot be shown back pixel for pixel (a multisampled
    // window), and then nothing is kept.
    bool Keep(std::uint64_t look, Vector2Int size);
    // Whether a picture of the scene `look` at `size` is kept.
    bool Holds(std::uint64_t look, Vector2Int size) const
    {
        return _held && _look == look && _size.x == size.x && _size.y == size.y;
    }
    // Puts the kept picture into the window's framebuffer, every pixel of it.
    void Show();
    // The next frame draws in full (the scene renderer's state may be lost, or its pixels).
    void Drop() { _held = false; }
    // Gives its memory back (a window's worth of pixels); the next Keep takes it again.
    void Release();

private:
    unsigned _framebuffer = 0;
    unsigned _colour = 0;
    Vector2Int _allocated{0, 0};
    Vector2Int _size{0, 0};
    std::uint64_t _look = 0;
    bool _held = false;
};

} // namespace Engine::Backends
