// A page keeps no picture of the scene: a WebGL canvas's default framebuffer is not one a blit
// can write back into pixel for pixel (frames drawn over a kept picture came out black), so
// every frame where only the interface moved draws the scene in full, at the idle rate.
#include "engine/backends/ScenePicture.h"

namespace Engine::Backends {

ScenePicture::~ScenePicture() = default;

void ScenePicture::Release() { _held = false; }

bool ScenePicture::Keep(std::uint64_t, Vector2Int)
{
    _held = false;
    return false;
}

void ScenePicture::Show() {}

} // namespace Engine::Backends
