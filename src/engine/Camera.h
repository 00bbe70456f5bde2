#pragma once

#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <optional>

namespace Engine {

// How the scene shows on a screen: the game area it is drawn into, in pixels from the screen's
// bottom-left corner with y up (the pointer's and the widgets' space), and the matrix from
// world space to GL's clip space for a picture of that area's shape.
struct ScreenProjection {
    Rect Area;
    glm::mat4 ViewProjection{1.0f};

    // Whether the area has pixels to draw into (a minimised window's has none).
    bool Drawable() const { return Area.Width > 0.0f && Area.Height > 0.0f; }
    // Where `world` shows, in the area's screen pixels; nothing when it is not in front of the
    // eye. Points off the sides still get their (outside) position.
    std::optional<Vector2> ToScreen(Vector3 world) const;
};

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

    // World space to GL's clip space for a picture `aspect` (width / height) wide.
    glm::mat4 ViewProjection(float aspect) const;
    // The projection onto a screen of `screen` pixels, the scene being drawn in its game area:
    // the scene renderer draws with it and everything that must know where a point of the
    // scene shows (the window's cell report, the interface's markers) maps with it, so there is
    // one projection to keep right.
    ScreenProjection ProjectionOn(Vector2Int screen) const;
    // ProjectionOn(screen).ToScreen(world).
    std::optional<Vector2> WorldToScreen(Vector3 world, Vector2Int screen) const;
};

} // namespace Engine
