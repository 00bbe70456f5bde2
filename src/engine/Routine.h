#pragma once

#include "engine/Coroutine.h"
#include "engine/Platform.h"

#include <exception>
#include <memory>
#include <utility>

namespace Engine {

// The shared state of something that finishes later (a scene load, an ad, a store dialog).
// A routine can wait for it with `co_await operation`.
class AsyncOperation {
public:
    AsyncOperation() : _state(std::make_shared<State>()) {}
    bool IsDone() const { return _state->Done; }
    void Complete() { _state->Done = true; }

private:
    struct State {
        bool Done = false;
    };
    std::shared_ptr<State> _state;
};

// What a routine is waiting for. The routine scheduler checks it once per frame, in the
// routine step.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, Operation };
    Kind What = Kind::None;
    long long Frame = 0;   // frame in which the wait began
    ClockStamp Since;      // Kind::Seconds: the game clock when it began
    float Seconds = 0.0f;  // and for how long
    AsyncOperation Operation;
};

// A step-wise operation across frames, written as a C++ coroutine:
//   Routine Blink() { co_await NextFrame{}; ...; co_await WaitSeconds{0.5f}; ... }
// It starts suspended; Component::StartRoutine runs it to its first wait and from then on
// the routine scheduler resumes it.
class Routine {
public:
    struct promise_type {
        RoutineWait Wait;
        std::exception_ptr Error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        Coro::suspend_always initial_suspend() noexcept { return {}; }
        Coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }
    };
    using Handle = Coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    void Reset()
    {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

// Awaitables. Each stores what it waits for in the promise; the routine scheduler decides
// when to resume.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float Seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitOperation {
    AsyncOperation Operation;
    bool await_ready() const noexcept { return Operation.IsDone(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitOperation operator co_await(AsyncOperation operation) { return WaitOperation{std::move(operation)}; }

} // namespace Engine
