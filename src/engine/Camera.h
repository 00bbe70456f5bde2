#pragma once

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <optional>

namespace Engine {

// The scene's eye. Position and orientation are its object's transform; the aspect ratio
// follows the screen unless a test pins it.
class Camera final : public Component {
public:
    static void Describe(Engine::TypeBuilder<Camera>& type);

    float FieldOfView = 60.0f; // vertical, degrees
    float NearClip = 0.1f;
    float FarClip = 200.0f;
    float AspectOverride = 0.0f; // 0: width / height of the screen's game area

    float Aspect() const
    {
        if (AspectOverride > 0.0f)
            return AspectOverride;
        const Rect area = GameArea(GetRuntime().GetPlatform().ScreenSize);
        return area.Height > 0.0f && area.Width > 0.0f ? area.Width / area.Height : 1.0f;
    }
    Vector3 Forward() const { return GetTransform().Forward(); }

    // World space to GL's clip space for a picture `aspect` (width / height) wide: the matrix
    // the scene renderer draws with. Anything that must know where a point of the scene shows
    // asks here, so there is one projection to keep right.
    glm::mat4 ViewProjection(float aspect) const;
    // Where `world` shows on a screen of `screen` pixels, from its bottom-left corner with y
    // up (the pointer's and the widgets' space), the scene being drawn in the screen's game
    // area; nothing when the point is not in front of the eye. Points off the sides still get
    // their (outside) position.
    std::optional<Vector2> WorldToScreen(Vector3 world, Vector2Int screen) const;
};

} // namespace Engine
