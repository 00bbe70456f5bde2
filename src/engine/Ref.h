#pragma once

#include <memory>

namespace Engine {

// Every scene object and component owns a life token. A Ref watches the token, so a Ref to
// something that has been destroyed reads as absent instead of dangling: the game's rules
// treat a destroyed object exactly like a missing one.
class Living {
public:
    Living() : _life(std::make_shared<char>(0)) {}
    Living(const Living&) = delete;
    Living& operator=(const Living&) = delete;
    virtual ~Living() = default;

    // True once destruction has been asked for, even before it completes at the end of
    // the frame.
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    void EndLife() { _life.reset(); }

private:
    template <class T>
    friend class Ref;
    friend class SceneObject;
    friend class SceneTree;
    std::shared_ptr<char> _life;
    bool _destroyRequested = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target)
    {
        if (target)
            _life = static_cast<const Living*>(target)->_life;
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get())
    {
    }

    T* Get() const { return _life.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _target = nullptr;
    std::weak_ptr<char> _life;
};

} // namespace Engine
