#pragma once

#include "engine/Event.h"
#include "engine/Ref.h"

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

// The listeners a component puts on other objects' events (a screen on its buttons), taken
// off together when it goes. A target that is already gone is skipped both ways.
class Subscriptions {
public:
    template <class T, class... Args, class Handler>
    void Add(const Ref<T>& target, Event<Args...> T::*event, Handler handler)
    {
        T* t = target.Get();
        if (!t)
            return;
        const int id = (t->*event).AddListener(std::move(handler));
        _undo.push_back([target, event, id] {
            if (T* live = target.Get())
                (live->*event).RemoveListener(id);
        });
    }

    void Clear()
    {
        for (auto& undo : _undo)
            undo();
        _undo.clear();
    }

private:
    std::vector<std::function<void()>> _undo;
};

} // namespace Engine
