#pragma once

#include "engine/Ref.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// The objects of a runtime: the top-level ones it owns (children are owned by their parent),
// the one way an object joins the tree and the one way it leaves it, the destructions asked
// for during a frame, and the walk over the live components the frame's steps share.
class SceneTree {
public:
    SceneTree() = default;
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // A new object joins the tree, top-level or under `parent`, as part of the scene now
    // current. It stays dormant until Awaken, so its maker may still place it.
    SceneObject& Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent);
    // The object and everything below it go live: awake, and enabled where active.
    void Awaken(SceneObject& object);

    // Deferred to CompleteDestructions; asking twice is asking once.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // The object's hooks run, then it leaves the tree and is freed.
    void DestroyNow(SceneObject& object);
    // Everything asked for so far goes, and whatever the hooks ask for on the way.
    void CompleteDestructions();
    // The current scene's objects go, the persistent ones stay; objects adopted from now on
    // belong to the next scene.
    void EndScene();
    // Every object goes with its hooks, persistent ones too: the runtime's tear-down.
    void DestroyAll();

    std::vector<SceneObject*> RootObjects() const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive) const
    {
        std::vector<T*> out;
        for (const auto& root : _roots)
            if (root->_live)
                root->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }

    // What the walk over the components sees has changed (see Runtime::NoteTreeChanged).
    void NoteTreeChanged() { ++_generation; }
    std::uint64_t Generation() const { return _generation; }
    // The live, active objects' components depth-first in scene order, walked again only when
    // the tree has changed since the last walk. The list stays as it is until the next call,
    // so hooks run over it may change the tree freely.
    const std::vector<Ref<Component>>& RefreshComponents();

private:
    friend class SceneObject;
    // SceneObject::SetParent's part: out of its place, into the new one.
    void Move(SceneObject& object, SceneObject* parent);
    // The object leaves its parent's children, or the top level; null when it is in neither
    // (a built object not adopted yet).
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void Link(std::unique_ptr<SceneObject> object, SceneObject* parent);
    void CollectComponents(std::vector<Ref<Component>>& out) const;

    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::vector<Ref<SceneObject>> _pendingObjectDestroy;
    std::vector<Ref<Component>> _pendingComponentDestroy;
    std::vector<Ref<Component>> _scratch;
    std::uint64_t _generation = 0;
    std::uint64_t _scratchGeneration = ~std::uint64_t{0};
    int _sceneId = 0;
};

} // namespace Engine
