#pragma once

#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace Engine {

// The scene's eye. Position and orientation are its object's transform; the aspect ratio
// follows the screen unless a test pins it.
class Camera final : public Component {
public:
    float FieldOfView = 60.0f; // vertical, degrees
    float NearClip = 0.1f;
    float FarClip = 200.0f;
    float AspectOverride = 0.0f; // 0: width / height of the screen

    float Aspect() const
    {
        if (AspectOverride > 0.0f)
            return AspectOverride;
        Vector2Int screen = GetRuntime().GetPlatform().ScreenSize;
        return screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.0f;
    }
    Vector3 Forward() const { return GetTransform().Forward(); }
};

} // namespace Engine
