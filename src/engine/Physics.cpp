#include "engine/Physics.h"

#include "engine/Rendering.h"
#include "engine/Runtime.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Engine {
namespace {

// Every enabled collider on an active object of one runtime, in the order they were enabled.
// A ray walks this list instead of the scene tree: the tree can only be reached through
// Runtime::RootObjects(), which builds a vector each time, and a tap must not allocate. The
// list itself grows only when a collider is enabled.
struct EnabledColliderList {
    std::vector<BoxCollider*> Colliders;
};

std::vector<BoxCollider*>& EnabledColliders(Runtime& runtime) { return runtime.Owned<EnabledColliderList>().Colliders; }

void Forget(const BoxCollider* collider)
{
    auto& colliders = EnabledColliders(collider->GetRuntime());
    auto it = std::find(colliders.begin(), colliders.end(), collider);
    if (it != colliders.end())
        colliders.erase(it);
}

bool GoingAway(const BoxCollider& collider)
{
    if (collider.IsDestroyRequested())
        return true;
    for (const SceneObject* o = &collider.Object(); o; o = o->Parent())
        if (o->IsDestroyRequested())
            return true;
    return false;
}

// Distance along the unit world ray `direction` to where it enters the collider's box.
bool Intersect(const BoxCollider& collider, const Vector3& origin, const Vector3& direction, float maxDistance,
               float& distance)
{
    const glm::mat4 toWorld = collider.GetTransform().LocalToWorld();
    // A zero scale flattens the box to nothing the player could tap, and has no inverse.
    if (!(std::abs(glm::determinant(glm::mat3(toWorld))) > 1e-12f))
        return false;
    const glm::mat4 toLocal = glm::inverse(toWorld);
    // The ray's parameter survives the affine change of space: local point o + t d maps to
    // world point origin + t direction. With a unit world direction, t is the world distance,
    // whatever the scale and rotation do to the length of d.
    const Vector3 o(toLocal * glm::vec4(origin, 1.0f));
    const Vector3 d(toLocal * glm::vec4(direction, 0.0f));
    const Vector3 half = glm::abs(collider.Size) * 0.5f;
    const Vector3 low = collider.Center - half;
    const Vector3 high = collider.Center + half;

    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            // Parallel to this pair of faces: inside the slab for the whole ray, or never.
            if (o[axis] < low[axis] || o[axis] > high[axis])
                return false;
            continue;
        }
        float t1 = (low[axis] - o[axis]) / d[axis];
        float t2 = (high[axis] - o[axis]) / d[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    if (leave < 0.0f)
        return false; // wholly behind the origin
    const float t = std::max(enter, 0.0f);
    if (t > maxDistance)
        return false;
    distance = t;
    return true;
}

} // namespace

BoxCollider::~BoxCollider()
{
    if (IsAttached())
        Forget(this);
}

void BoxCollider::OnEnable()
{
    auto& colliders = EnabledColliders(GetRuntime());
    if (std::find(colliders.begin(), colliders.end(), this) == colliders.end())
        colliders.push_back(this);
}

void BoxCollider::OnDisable() { Forget(this); }

namespace Physics {

int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results, int capacity,
                    float maxDistance)
{
    if (!results || capacity <= 0)
        return 0;
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime)
        return 0;
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0;
    const Vector3 unit = direction / length;
    int count = 0;
    for (BoxCollider* collider : EnabledColliders(*runtime)) {
        if (!collider->IsActiveAndEnabled() || GoingAway(*collider))
            continue;
        float distance = 0.0f;
        if (!Intersect(*collider, origin, unit, maxDistance, distance))
            continue;
        results[count++] = RaycastHit{collider, distance, origin + unit * distance};
        if (count == capacity)
            break;
    }
    return count;
}

} // namespace Physics
} // namespace Engine
