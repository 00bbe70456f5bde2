#pragma once

#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/SceneObject.h"

#include <limits>

namespace Engine {

struct RaycastHit {
    BoxCollider* Collider = nullptr;
    float Distance = 0; // world units from the ray's origin; 0 when the origin is inside
    Vector3 Point{};    // world point where the ray enters the box (the origin when inside)
};

namespace Physics {

// Casts a ray against every box collider of the current runtime that could be touched right
// now: enabled, on an active object, and neither it nor its object (or an ancestor) asked to
// be destroyed. Writes at most `capacity` hits, in the order the colliders were enabled (for
// a scene as built, its order in the file), and returns how many it wrote; hits beyond
// `capacity` are dropped, not sorted away, so callers wanting the nearest pass enough room.
// `direction` need not be unit length; a zero direction hits nothing. Allocation-free: the
// colliders keep their own list as they are enabled and disabled.
int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* results, int capacity,
                    float maxDistance = std::numeric_limits<float>::infinity());

} // namespace Physics

// The first T on `object` or, failing that, on its nearest ancestor that has one: a tap hits
// a cube's child mesh, and the cube's view sits on the parent. Inactive objects count too.
template <class T>
T* GetComponentInParent(SceneObject& object)
{
    for (SceneObject* o = &object; o; o = o->Parent())
        if (T* found = o->GetComponent<T>())
            return found;
    return nullptr;
}

} // namespace Engine
