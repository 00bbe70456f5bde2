#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {

// An answer that arrives once, now or later (a watched video, a store dialog). The caller
// subscribes; a deferred answer starts its work only when the first subscriber arrives, and
// every subscriber hears the one value exactly once. Main thread only: work from other threads
// is handed over with Runtime::Post before it answers.
template <class T>
class OneShot {
public:
    using Handler = std::function<void(const T&)>;

    static OneShot Ready(T value)
    {
        OneShot shot;
        shot._state->Value = std::move(value);
        return shot;
    }

    // `start` runs when the first subscriber arrives and is given the shot to answer.
    static OneShot Deferred(std::function<void(OneShot)> start)
    {
        OneShot shot;
        shot._state->Start = std::move(start);
        return shot;
    }

    void Subscribe(Handler handler) const
    {
        if (_state->Value) {
            handler(*_state->Value);
            return;
        }
        _state->Handlers.push_back(std::move(handler));
        if (_state->Start) {
            auto start = std::move(_state->Start);
            _state->Start = nullptr;
            start(*this);
        }
    }

    // The first answer wins; later ones are ignored. Returns whether this one counted.
    bool Deliver(T value) const
    {
        if (_state->Value)
            return false;
        _state->Value = std::move(value);
        auto handlers = std::move(_state->Handlers);
        _state->Handlers.clear();
        for (auto& handler : handlers)
            handler(*_state->Value);
        return true;
    }

private:
    struct State {
        std::optional<T> Value;
        std::vector<Handler> Handlers;
        std::function<void(OneShot)> Start;
    };
    OneShot() : _state(std::make_shared<State>()) {}
    std::shared_ptr<State> _state;
};

} // namespace Engine
