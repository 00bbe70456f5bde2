/*
 * Hands out effect objects and takes them back through one queue per template. SpawnCached wakes
 * the instance that has been idle longest or makes a new one, and the CacheOnDisable put on it
 * appends it to the same queue when it is switched off. Two small scene helpers, for cube height
 * and for destroying children, stand beside the pool.
 */
#include "views/ObjectPool.h"

#include "model/Configuration.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"

namespace Tandrel {

std::map<const Engine::Template*, std::shared_ptr<ObjectPool::Idle>>& ObjectPool::Cached()
{
    return Engine::Runtime::Current().Owned<std::map<const Engine::Template*, std::shared_ptr<Idle>>>();
}

Engine::SceneObject& ObjectPool::SpawnCached(const Engine::Template& source, const Engine::Vector3& position,
                                             const Engine::Quaternion& rotation)
{
    std::shared_ptr<Idle>& list = Cached()[&source];
    if (!list)
        list = std::make_shared<Idle>();
    // The all-zero rotation of the default argument means "no rotation".
    const Engine::Quaternion turn =
        (rotation.w == 0.0f && rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f)
            ? Engine::QuaternionIdentity
            : rotation;
    // An object may have been destroyed while it lay in the queue; its reference then gives null
    // and is dropped, and the loop tries the next.
    while (!list->empty()) {
        Engine::Ref<Engine::SceneObject> idle = list->front();
        list->pop_front();
        if (Engine::SceneObject* object = idle.Get()) {
            object->SetActive(true);
            object->GetTransform().SetPosition(position);
            object->GetTransform().SetRotation(turn);
            return *object;
        }
    }
    Engine::SceneObject& made = Engine::Runtime::Current().Instantiate(source, position, turn);
    // The component shares ownership of the queue, so it can still append after the map has let
    // its entry go.
    made.AddComponent<CacheOnDisable>().Cached = list;
    return made;
}

void ObjectPool::CacheOnDisable::OnDisable()
{
    // An object already due for destruction stays out of the queue, since it could not be spawned
    // again.
    if (Cached && !Object().IsDestroyRequested())
        Cached->emplace_back(&Object());
}

void HeightScaler::Awake()
{
    if (Configuration)
        GetTransform().LocalScale = {1.0f, Configuration->CubeHeight, 1.0f};
}

namespace Hierarchy {
void DestroyAllChildren(Engine::Transform& transform)
{
    Engine::Runtime& runtime = Engine::Runtime::Current();
    for (std::size_t i = transform.ChildCount(); i-- > 0;)
        runtime.Destroy(transform.Child(i).Object());
}
} // namespace Hierarchy

// --- Fields a data file may set ---

void HeightScaler::Describe(Engine::TypeBuilder<HeightScaler>& type)
{
    type.Field("Configuration", &HeightScaler::Configuration);
}

} // namespace Tandrel
