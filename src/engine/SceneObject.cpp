#include "engine/SceneObject.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <stdexcept>

namespace Engine {
namespace {
// A throwing hook must not take the frame down with it: it is logged and the frame goes on.
template <class F>
void Guarded(F&& hook)
{
    try {
        hook();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}
} // namespace

// --- Transform ------------------------------------------------------------------------

Transform* Transform::Parent() const
{
    SceneObject* parent = _owner.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

std::size_t Transform::ChildCount() const { return _owner.Children().size(); }

Transform& Transform::Child(std::size_t index) const
{
    if (index >= _owner.Children().size())
        throw std::out_of_range("Transform::Child: index");
    return _owner.Children()[index]->GetTransform();
}

glm::mat4 Transform::LocalMatrix() const
{
    // Read from right to left: scale, then rotate, then translate. With scale 2, position (10,0,0)
    // and no rotation, the point (1,0,0) ends at (12,0,0).
    return glm::translate(glm::mat4(1.0f), LocalPosition) * glm::mat4_cast(LocalRotation) *
        glm::scale(glm::mat4(1.0f), LocalScale);
}

glm::mat4 Transform::LocalToWorld() const
{
    // LocalMatrix's product, written out: the renderer asks this of every object it draws,
    // and a call per level of the tree is a cost of its own.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), LocalPosition) * glm::mat4_cast(LocalRotation) *
                      glm::scale(glm::mat4(1.0f), LocalScale);
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorld() * local : local;
}

Vector3 Transform::Position() const
{
    const Transform* parent = Parent();
    if (!parent)
        return LocalPosition;
    return Vector3(parent->LocalToWorld() * glm::vec4(LocalPosition, 1.0f));
}

void Transform::SetPosition(const Vector3& world)
{
    const Transform* parent = Parent();
    if (!parent) {
        LocalPosition = world;
        return;
    }
    // Needs an invertible parent matrix, so no ancestor may have a zero scale on an axis. Under an
    // unrotated parent at (5,0,0) with scale 2, world (9,0,0) becomes local (2,0,0).
    LocalPosition = Vector3(glm::inverse(parent->LocalToWorld()) * glm::vec4(world, 1.0f));
}

Quaternion Transform::Rotation() const
{
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * LocalRotation : LocalRotation;
}

void Transform::SetRotation(const Quaternion& world)
{
    const Transform* parent = Parent();
    LocalRotation = parent ? glm::inverse(parent->Rotation()) * world : world;
}

void Transform::LookAt(const Vector3& target, const Vector3& up)
{
    Vector3 direction = target - Position();
    if (glm::length(direction) < 1e-6f)
        return;
    direction = glm::normalize(direction);
    // glm's quatLookAt looks down -z; our forward is +z, as in the usual left-handed engines.
    Vector3 right = glm::cross(up, direction);
    // Looking along up leaves no cross product to build on. With up and direction both (0,1,0),
    // the z axis gives right (-1,0,0) and trueUp (0,0,1).
    if (glm::length(right) < 1e-6f)
        right = glm::cross(Vector3{0.0f, 0.0f, 1.0f}, direction);
    right = glm::normalize(right);
    Vector3 trueUp = glm::cross(direction, right);
    // The columns are where x, y and z end up, so forward +z lands on direction.
    glm::mat3 basis(right, trueUp, direction);
    SetRotation(glm::quat_cast(basis));
}

// --- SceneObject ------------------------------------------------------------------------

SceneObject::SceneObject(Runtime& runtime, std::string name)
    : _runtime(runtime), _name(std::move(name)), _transform(*this)
{
}

// No hooks run here; OnDisable and OnDestroy come from DestroyTree. The runtime must outlive the
// object, as it is told of the change.
SceneObject::~SceneObject()
{
    // Children and components go with their owner; their lives end first so that Refs held
    // by anything still running read as absent.
    _children.clear();
    _components.clear();
    _runtime.NoteTreeChanged();
    EndLife();
}

bool SceneObject::ActiveInHierarchy() const
{
    for (const SceneObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf)
            return false;
    return true;
}

void SceneObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    // Compared before and after the flag flips: below an inactive parent both are false, so no
    // hooks run.
    bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    _runtime.NoteTreeChanged();
    bool nowActive = ActiveInHierarchy();
    if (_live && wasActive != nowActive)
        PropagateActivation(nowActive);
}

void SceneObject::PropagateActivation(bool nowActive)
{
    // The object whose state changed is always affected, even though SetActive(false) has
    // already cleared its own flag; below it, only children whose own flag lets the change
    // through are.
    if (nowActive) {
        // Indexed because a hook may add components and make the vector reallocate. When Attach
        // has already run the hooks of an addition, its flags make this loop pass it by.
        for (std::size_t i = 0; i < _components.size(); ++i) {
            Component& c = *_components[i];
            if (c.IsDestroyRequested())
                continue;
            if (!c._awake) {
                // Set before the call, so code reached from the hook does not start it again.
                // Awake runs for disabled components too.
                c._awake = true;
                Guarded([&] { c.Awake(); });
            }
            // Checked afresh because Awake may have disabled the component, asked for its
            // destruction or deactivated the object.
            if (c._enabled && !c._enabledCalled && !c.IsDestroyRequested() && ActiveInHierarchy()) {
                c._enabledCalled = true;
                Guarded([&] { c.OnEnable(); });
            }
        }
    } else {
        for (std::size_t i = 0; i < _components.size(); ++i) {
            Component& c = *_components[i];
            // Pairs the hooks: a component without a preceding OnEnable gets no OnDisable.
            if (c._enabledCalled) {
                c._enabledCalled = false;
                _runtime.StopRoutines(c);
                Guarded([&] { c.OnDisable(); });
            }
        }
    }
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_activeSelf)
            _children[i]->PropagateActivation(nowActive);
}

void SceneObject::MarkLive()
{
    _live = true;
    _runtime.NoteTreeChanged();
    for (auto& child : _children)
        child->MarkLive();
}

void SceneObject::Awaken()
{
    // The whole subtree is live before the first hook, so a hook that activates or extends another
    // object in it has its full effect. An inactive object gets no hooks until it is activated.
    MarkLive();
    if (ActiveInHierarchy())
        PropagateActivation(true);
}

void SceneObject::SetParent(SceneObject* parent)
{
    if (parent == _parent)
        return;
    for (SceneObject* p = parent; p; p = p->_parent)
        if (p == this)
            throw std::invalid_argument("SceneObject::SetParent: an object cannot be its own ancestor");
    bool wasActive = ActiveInHierarchy();
    _runtime.Tree().Move(*this, parent);
    bool nowActive = ActiveInHierarchy();
    if (_live && wasActive != nowActive)
        PropagateActivation(nowActive);
}

void SceneObject::KeepAcrossLoads()
{
    // Only a top-level object can outlive its scene; a child lives and dies with its parent.
    SceneObject* root = this;
    while (root->_parent)
        root = root->_parent;
    root->_persistent = true;
}

SceneObject* SceneObject::FindChild(std::string_view name) const
{
    for (const auto& child : _children)
        if (child->_name == name)
            return child.get();
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    Component& c = *component;
    // Set before the hooks, which reach the object and runtime through it. On a dormant or
    // inactive object the hooks wait for PropagateActivation.
    c._object = this;
    _components.push_back(std::move(component));
    _runtime.NoteTreeChanged();
    if (_live && ActiveInHierarchy()) {
        c._awake = true;
        Guarded([&] { c.Awake(); });
        if (c._enabled && !c.IsDestroyRequested()) {
            c._enabledCalled = true;
            Guarded([&] { c.OnEnable(); });
        }
    }
}

void SceneObject::DestroyTree()
{
    // Disable first, across the whole subtree, then let every component say goodbye.
    if (_live && ActiveInHierarchy())
        PropagateActivation(false);
    // Each active child disables its subtree again, but OnDisable is not repeated where
    // _enabledCalled is already cleared.
    for (auto& child : _children)
        child->DestroyTree();
    for (auto& c : _components) {
        _runtime.StopRoutines(*c);
        if (c->_awake && _live) {
            c->_awake = false;
            Guarded([&] { c->OnDestroy(); });
        }
        // Comes after OnDestroy, so that Refs to the component still work inside the hook.
        c->EndLife();
    }
    EndLife();
}

void SceneObject::DestroyComponentNow(Component& c)
{
    // Its routines stop before OnDisable, as on any deactivation, and none can start after:
    // a component asked to go refuses new ones.
    const bool wasEnabled = c._enabledCalled;
    c._enabledCalled = false;
    _runtime.StopRoutines(c);
    if (wasEnabled)
        Guarded([&] { c.OnDisable(); });
    if (c._awake)
        Guarded([&] { c.OnDestroy(); });
    auto it = std::find_if(_components.begin(), _components.end(), [&c](auto& p) { return p.get() == &c; });
    if (it != _components.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        _components.erase(it);
        _runtime.NoteTreeChanged();
        doomed->EndLife();
    }
}

// --- Component ---------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    if (_object)
        _object->GetRuntime().NoteTreeChanged();
    // Only the flag changes in this case; PropagateActivation reads it once the object becomes
    // active.
    if (!_object || !_object->_live || !_object->ActiveInHierarchy())
        return;
    if (enabled && !_enabledCalled) {
        // This happens when another component's hook enables this one before the loop in
        // PropagateActivation has reached it.
        if (!_awake) {
            _awake = true;
            Awake();
        }
        _enabledCalled = true;
        OnEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        GetRuntime().StopRoutines(*this);
        OnDisable();
    }
}

// Needs an attached component, since GetRuntime goes through _object.
void Component::StartRoutine(Routine routine) { GetRuntime().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() { GetRuntime().StopRoutines(*this); }

} // namespace Engine
