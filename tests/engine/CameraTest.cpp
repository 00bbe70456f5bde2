#include "engine/Camera.h"

#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Vector3;

// A camera at the origin looking up +z, 90° tall, so a point one unit ahead and one unit up
// is exactly on the top edge: every expected pixel below is plain arithmetic.
class CameraProjection : public ::testing::Test {
protected:
    CameraProjection()
    {
        camera = &runtime.CreateObject("eye").AddComponent<Engine::Camera>();
        camera->FieldOfView = 90.0f;
    }

    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    Engine::Camera* camera = nullptr;
};

struct ScreenCase {
    const char* Name;
    Vector3 World;
    Vector2Int Screen;
    Vector2 Expected; // pixels from the bottom-left
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) { return out << c.Name; }

class CameraScreenPoint : public CameraProjection, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CameraScreenPoint, LandsWhereTheFieldOfViewAndTheAspectPutIt)
{
    const ScreenCase& c = GetParam();
    const std::optional<Vector2> at = camera->WorldToScreen(c.World, c.Screen);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, c.Expected.x, 1e-2f);
    EXPECT_NEAR(at->y, c.Expected.y, 1e-2f);
}

// On a 720×1280 screen the half-width at one unit ahead is 720 / 1280 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraScreenPoint,
    ::testing::Values(ScreenCase{"StraightAheadIsTheMiddle", {0.0f, 0.0f, 5.0f}, {720, 1280}, {360.0f, 640.0f}},
                      ScreenCase{"UpIsTowardsTheTop", {0.0f, 1.0f, 1.0f}, {720, 1280}, {360.0f, 1280.0f}},
                      ScreenCase{"DownIsTowardsTheBottom", {0.0f, -2.0f, 4.0f}, {720, 1280}, {360.0f, 320.0f}},
                      ScreenCase{"RightIsRightNotMirrored", {0.5625f, 0.0f, 1.0f}, {720, 1280}, {720.0f, 640.0f}},
                      ScreenCase{"OffTheSideStillGetsAPosition", {-1.125f, 0.0f, 1.0f}, {720, 1280}, {-360.0f, 640.0f}},
                      // A taller screen sees less across: the board keeps fitting its width.
                      ScreenCase{"ATallerScreenSeesLessAcross", {0.5625f, 0.0f, 1.0f}, {720, 1560}, {(0.5625f / (720.0f / 1560.0f) + 1.0f) * 360.0f, 780.0f}},
                      // A wider one shows the scene in a centred 9:16 column, 405 pixels from x = 437.
                      ScreenCase{"AWiderScreenShowsAPortraitColumnInItsMiddle", {0.0f, 0.0f, 5.0f}, {1280, 720}, {639.5f, 360.0f}},
                      ScreenCase{"TheColumnsRightEdge", {0.5625f, 0.0f, 1.0f}, {1280, 720}, {842.0f, 360.0f}}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(CameraProjection, APointBehindOrBesideTheEyeHasNoPlaceOnScreen)
{
    EXPECT_FALSE(camera->WorldToScreen({0.0f, 0.0f, -1.0f}, {720, 1280}).has_value());
    EXPECT_FALSE(camera->WorldToScreen({3.0f, 0.0f, 0.0f}, {720, 1280}).has_value());
}

TEST_F(CameraProjection, FollowsTheCameraObjectsTransform)
{
    // Turned to look straight down from above (0, 10, 0): the ground point ahead of its top
    // edge, at larger z, shows above the middle.
    Engine::Transform& eye = camera->GetTransform();
    eye.SetPosition({0.0f, 10.0f, 0.0f});
    eye.LookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const std::optional<Vector2> middle = camera->WorldToScreen({0.0f, 0.0f, 0.0f}, {720, 1280});
    const std::optional<Vector2> far = camera->WorldToScreen({0.0f, 0.0f, 10.0f}, {720, 1280});
    ASSERT_TRUE(middle && far);
    EXPECT_NEAR(middle->x, 360.0f, 1e-2f);
    EXPECT_NEAR(middle->y, 640.0f, 1e-2f);
    EXPECT_NEAR(far->x, 360.0f, 1e-2f);
    EXPECT_NEAR(far->y, 1280.0f, 1e-2f);
}

TEST_F(CameraProjection, TheMatrixMapsTheNearAndFarPlanesOntoGlsDepthRange)
{
    camera->NearClip = 0.5f;
    camera->FarClip = 50.0f;
    const glm::mat4 m = camera->ViewProjection(1.0f);
    const glm::vec4 nearPoint = m * glm::vec4(0.0f, 0.0f, 0.5f, 1.0f);
    const glm::vec4 farPoint = m * glm::vec4(0.0f, 0.0f, 50.0f, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
}

} // namespace
