#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;
class Runtime;
class SceneObject;
class Routine;

// Position, rotation and scale relative to the parent. World values are derived on demand;
// the trees are small (a level holds a few dozen objects).
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    Vector3 LocalPosition{0.0f, 0.0f, 0.0f};
    Quaternion LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 LocalScale{1.0f, 1.0f, 1.0f};

    SceneObject& Object() const { return _owner; }
    Transform* Parent() const;
    std::size_t ChildCount() const;
    Transform& Child(std::size_t index) const;

    // The object's own translation, rotation and scale; LocalToWorld is the parent's times this.
    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 Forward() const { return Rotation() * Vector3{0.0f, 0.0f, 1.0f}; }
    // Turns the object so its forward axis points at `target`, keeping `up` as close to its
    // up axis as the direction allows.
    void LookAt(const Vector3& target, const Vector3& up = VectorUp);

private:
    SceneObject& _owner;
};

// A named node of the scene tree. Objects are owned by their parent, or by the runtime's
// SceneTree when they are top-level; everything else holds Refs.
class SceneObject final : public Living {
public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Runtime& GetRuntime() const { return _runtime; }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    SceneObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    // Moves the object under `parent` (nullptr: top level), keeping its local transform.
    void SetParent(SceneObject* parent);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Top-level objects marked this way survive scene loads.
    void KeepAcrossLoads();
    bool IsPersistent() const { return _persistent; }
    int SceneId() const { return _sceneId; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    SceneObject* FindChild(std::string_view name) const;

private:
    friend class Component;
    friend class SceneBuilder;
    friend class SceneTree;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation(bool nowActive);
    void MarkLive();
    void Awaken();
    void DestroyTree();
    // A component's destruction at the end of the frame: disabled, ended, and gone from the
    // object.
    void DestroyComponentNow(Component& component);

    Runtime& _runtime;
    std::string _name;
    Transform _transform;
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _persistent = false;
    // Objects built for a scene stay dormant (no lifecycle calls) until the whole scene has
    // been built, so a broken file loads nothing half-way.
    bool _live = false;
    int _sceneId = 0;
};

// Behaviour attached to a scene object. The hooks follow the usual engine lifecycle: Awake
// once when the object first becomes active, OnEnable/OnDisable with activation, Start
// before the first Update, OnDestroy when the destruction completes.
class Component : public Living {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const { return _object->GetTransform(); }
    Runtime& GetRuntime() const { return _object->GetRuntime(); }
    // False for a component never added to an object (one a loader made and then refused).
    bool IsAttached() const { return _object != nullptr; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Active and enabled: what decides whether Update runs.
    bool IsActiveAndEnabled() const { return _enabled && _object && _object->ActiveInHierarchy(); }

    // Runs the routine now up to its first wait; it then belongs to this component and ends
    // with it (destruction or deactivation).
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Refuses field values that make no sense together or that no file may leave at their
    // default (a reference that must be set): throws FieldError naming the field. Called once
    // the object built from a file has every field and reference read, before any hook runs.
    virtual void Validate() const {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Runtime;
    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _enabledCalled = false;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args)
{
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const
{
    for (const auto& c : _components)
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyRequested())
            return typed;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return nullptr;
    if (auto* own = GetComponent<T>())
        return own;
    for (const auto& child : _children)
        if (auto* found = child->GetComponentInChildren<T>(includeInactive))
            return found;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return;
    for (const auto& c : _components)
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsDestroyRequested())
            out.push_back(typed);
    for (const auto& child : _children)
        child->GetComponentsInChildren<T>(out, includeInactive);
}

} // namespace Engine
