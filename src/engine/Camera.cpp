/*
 * Turns a camera's pose and lens fields into a view-projection matrix, and world points into
 * screen positions. The matrix is stored beside the game area whose aspect shaped it, since
 * mapping a point needs both. WorldToScreen rebuilds that pair on every call, so for many points
 * build it once and reuse it until the camera or screen changes.
 */
#include "engine/Camera.h"

#include "engine/Reflection.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace Engine {

glm::mat4 Camera::ViewProjection(float aspect) const
{
    const Transform& eye = GetTransform();
    const glm::mat4 eyeToWorld = glm::translate(glm::mat4(1.0f), eye.Position()) * glm::mat4_cast(eye.Rotation());
    // Our eye space looks down +z with x right, GL's down -z: negating z is the whole
    // difference, and it mirrors, which is why the renderer's front faces wind clockwise.
    const glm::mat4 toGlEye = glm::scale(glm::mat4(1.0f), Vector3{1.0f, 1.0f, -1.0f});
    const float nearClip = std::max(NearClip, 1e-3f);
    // Keeps the depth range from being empty: NearClip 10 with FarClip 5 gives a far plane of
    // 10.01.
    const float farClip = std::max(FarClip, nearClip * 1.001f);
    const float fov = glm::radians(std::clamp(FieldOfView, 1.0f, 179.0f));
    // Applies right to left: world to eye, mirror z, project.
    return glm::perspective(fov, aspect, nearClip, farClip) * toGlEye * glm::affineInverse(eyeToWorld);
}

ScreenProjection Camera::ProjectionOn(Vector2Int screen) const
{
    ScreenProjection projection;
    projection.Area = GameArea(screen);
    projection.ViewProjection =
        ViewProjection(std::max(projection.Area.Width, 1.0f) / std::max(projection.Area.Height, 1.0f));
    return projection;
}

std::optional<Vector2> ScreenProjection::ToScreen(Vector3 world) const
{
    const float width = std::max(Area.Width, 1.0f);
    const float height = std::max(Area.Height, 1.0f);
    const glm::vec4 clip = ViewProjection * glm::vec4(world, 1.0f);
    // Rejects points level with or behind the eye, and NaN too, before the divide.
    if (!(clip.w > 0.0f))
        return std::nullopt;
    // With X 100 and width 800, a ratio of 0.5 lands at 700.
    return Vector2{Area.X + (clip.x / clip.w + 1.0f) * 0.5f * width, Area.Y + (clip.y / clip.w + 1.0f) * 0.5f * height};
}

std::optional<Vector2> Camera::WorldToScreen(Vector3 world, Vector2Int screen) const
{
    return ProjectionOn(screen).ToScreen(world);
}

// --- Fields a data file may set ---

void Camera::Describe(TypeBuilder<Camera>& type)
{
    type.Field("FieldOfView", &Camera::FieldOfView, Range<float>{1.0f, 179.0f})
        .Field("NearClip", &Camera::NearClip, Range<float>{0.001f, 1000.0f})
        .Field("FarClip", &Camera::FarClip, Range<float>{0.01f, 100000.0f})
        .Field("AspectOverride", &Camera::AspectOverride, Range<float>{0.0f, 100.0f});
}

} // namespace Engine
