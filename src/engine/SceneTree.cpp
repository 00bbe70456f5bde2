#include "engine/SceneTree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Engine {

// --- Joining and leaving ------------------------------------------------------------------

SceneObject& SceneTree::Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent)
{
    SceneObject& adopted = *object;
    adopted._sceneId = _sceneId;
    Link(std::move(object), parent);
    return adopted;
}

void SceneTree::Awaken(SceneObject& object) { object.Awaken(); }

void SceneTree::Link(std::unique_ptr<SceneObject> object, SceneObject* parent)
{
    SceneObject& linked = *object;
    linked._parent = parent;
    if (parent) {
        // Only a top-level object can outlive its scene; a child lives and dies with its parent.
        linked._persistent = false;
        parent->_children.push_back(std::move(object));
    } else {
        // An object that never belonged to a scene (made before the first load, or built
        // inside a template) takes the current one's when it comes to the top.
        if (linked._sceneId == 0)
            linked._sceneId = _sceneId;
        _roots.push_back(std::move(object));
    }
    NoteTreeChanged();
}

std::unique_ptr<SceneObject> SceneTree::Detach(SceneObject& object)
{
    auto& holders = object._parent ? object._parent->_children : _roots;
    auto it = std::find_if(holders.begin(), holders.end(), [&](auto& held) { return held.get() == &object; });
    if (it == holders.end())
        return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    holders.erase(it);
    NoteTreeChanged();
    return owned;
}

void SceneTree::Move(SceneObject& object, SceneObject* parent)
{
    std::unique_ptr<SceneObject> owned = Detach(object);
    // A child is always among its parent's children, so only a top-level object can be
    // missing: one built and not adopted yet.
    if (!owned)
        throw std::logic_error("Runtime: object is not top-level");
    Link(std::move(owned), parent);
}

// --- Destruction --------------------------------------------------------------------------

void SceneTree::Destroy(SceneObject& object)
{
    if (object._destroyRequested)
        return;
    object._destroyRequested = true;
    _pendingObjectDestroy.emplace_back(&object);
}

void SceneTree::Destroy(Component& component)
{
    if (component._destroyRequested)
        return;
    component._destroyRequested = true;
    _pendingComponentDestroy.emplace_back(&component);
}

void SceneTree::DestroyNow(SceneObject& object)
{
    object.DestroyTree();
    // Freed here, once its hooks have run and it is out of the tree.
    std::unique_ptr<SceneObject> doomed = Detach(object);
}

void SceneTree::CompleteDestructions()
{
    // Hooks may ask for more destructions; keep going until none are left.
    while (!_pendingObjectDestroy.empty() || !_pendingComponentDestroy.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(_pendingComponentDestroy);
        for (auto& ref : components)
            if (Component* c = ref.Get())
                c->Object().DestroyComponentNow(*c);
        std::vector<Ref<SceneObject>> objects;
        objects.swap(_pendingObjectDestroy);
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get())
                DestroyNow(*o);
    }
}

void SceneTree::EndScene()
{
    std::vector<SceneObject*> doomed;
    for (auto& root : _roots)
        if (!root->_persistent)
            doomed.push_back(root.get());
    for (SceneObject* o : doomed)
        DestroyNow(*o);
    ++_sceneId;
}

void SceneTree::DestroyAll()
{
    while (!_roots.empty()) {
        SceneObject& root = *_roots.back();
        root.DestroyTree();
        _roots.pop_back();
    }
}

// --- Looking at the tree ------------------------------------------------------------------

std::vector<SceneObject*> SceneTree::RootObjects() const
{
    std::vector<SceneObject*> out;
    out.reserve(_roots.size());
    for (const auto& root : _roots)
        if (root->_live)
            out.push_back(root.get());
    return out;
}

void SceneTree::CollectComponents(std::vector<Ref<Component>>& out) const
{
    out.clear();
    // Depth-first over the live tree, in scene order; a snapshot, so hooks may add or remove
    // objects while we walk it.
    std::vector<const SceneObject*> stack;
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->_live || !o->_activeSelf)
            continue;
        for (const auto& c : o->_components)
            out.emplace_back(c.get());
        for (auto it = o->_children.rbegin(); it != o->_children.rend(); ++it)
            stack.push_back(it->get());
    }
}

const std::vector<Ref<Component>>& SceneTree::RefreshComponents()
{
    if (_scratchGeneration == _generation) {
#if defined(__SANITIZE_ADDRESS__)
        // The checked builds walk anyway: a change that did not say so would leave components
        // unstarted or not updated, which no single test would notice.
        std::vector<Ref<Component>> fresh;
        CollectComponents(fresh);
        const bool same = std::equal(fresh.begin(), fresh.end(), _scratch.begin(), _scratch.end());
        if (!same) {
            std::fprintf(stderr, "Runtime: the scene tree changed without NoteTreeChanged\n");
            std::abort();
        }
#endif
        return _scratch;
    }
    CollectComponents(_scratch);
    _scratchGeneration = _generation;
    return _scratch;
}

} // namespace Engine
