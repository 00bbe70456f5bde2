#pragma once

#include "engine/Assets.h"
#include "engine/Describe.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <deque>
#include <map>
#include <memory>

namespace Tandrel {

class Configuration;

// Reuses effect objects: an instance goes back to its template's list when it deactivates
// itself, and the next spawn takes the one that went back first.
class ObjectPool {
public:
    using Idle = std::deque<Engine::Ref<Engine::SceneObject>>;

    // Returns the running game's list of idle instances per template. Emptied when a level
    // ends, so no level is handed an instance of an earlier one; a new game starts with none.
    static std::map<const Engine::Template*, std::shared_ptr<Idle>>& Cached();

    static Engine::SceneObject& SpawnCached(const Engine::Template& source,
                                            const Engine::Vector3& position = Engine::VectorZero,
                                            const Engine::Quaternion& rotation = Engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f));

    // Put on every pooled instance.
    class CacheOnDisable final : public Engine::Component {
    public:
        std::shared_ptr<Idle> Cached;

    protected:
        void OnDisable() override;
    };
};

// Gives its object the configured cube height once, when the object is made.
class HeightScaler final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<HeightScaler>& type);

    const Tandrel::Configuration* Configuration = nullptr;

protected:
    void Awake() override;
};

// The design's Helper.DestroyAllChildren.
namespace Hierarchy {
// Destroys every child of `transform` (at the end of the frame), from the last to the first.
void DestroyAllChildren(Engine::Transform& transform);
} // namespace Hierarchy

} // namespace Tandrel
