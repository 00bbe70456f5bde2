#pragma once

#include "engine/Math.h"

#include <cstdint>
#include <deque>

namespace Engine {

// The primary pointer as a source reports it: pixels, origin bottom-left, y up.
struct PointerSample {
    Vector2 Position{0.0f, 0.0f};
    bool Held = false;
    // A direction key pressed this frame (desktop arrows and W/A/S/D): 0 none, 1 right,
    // 2 left, 3 up, 4 down.
    int32_t DirectionKey = 0;
    // The back key (Escape on desktop) pressed this frame.
    bool BackKey = false;
    // The undo key (Backspace, or Z with Ctrl or Cmd) pressed this frame.
    bool UndoKey = false;
    // The key that takes a screen's one way on (Enter or Space) pressed this frame.
    bool ConfirmKey = false;
    // The restart key (R, without Ctrl or Cmd) pressed this frame.
    bool RestartKey = false;
};

// Where the pointer comes from: SDL in the window build, a script in tests and headless runs.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    // Called once at the start of every frame.
    virtual PointerSample Poll() = 0;
    // Asked by the frame loop after polling: the window was closed or the app asked to quit.
    virtual bool QuitRequested() { return false; }
};

// Tests and the headless runner drive the pointer through this source: each queued sample
// is one frame; with the queue empty the last sample repeats.
class InjectedInput final : public IInputSource {
public:
    void Queue(PointerSample sample) { _queue.push_back(sample); }
    void Press(Vector2 position) { Queue({position, true}); }
    void Move(Vector2 position) { Queue({position, true}); }
    void Release(Vector2 position) { Queue({position, false}); }
    std::size_t Pending() const { return _queue.size(); }

    PointerSample Poll() override
    {
        if (!_queue.empty()) {
            _last = _queue.front();
            _queue.pop_front();
            return _last;
        }
        // Keys are presses, not states: a repeated sample carries none.
        PointerSample repeat = _last;
        repeat.DirectionKey = 0;
        repeat.BackKey = false;
        repeat.UndoKey = false;
        repeat.ConfirmKey = false;
        repeat.RestartKey = false;
        return repeat;
    }

private:
    std::deque<PointerSample> _queue;
    PointerSample _last;
};

// This frame's view of the pointer, the one the game reads.
class Input {
public:
    Vector2 PointerPosition() const { return _sample.Position; }
    bool PointerHeld() const { return _sample.Held; }
    bool PointerPressedThisFrame() const { return _sample.Held && !_wasHeld; }
    bool PointerReleasedThisFrame() const { return !_sample.Held && _wasHeld; }
    int32_t DirectionKeyPressed() const { return _sample.DirectionKey; }
    bool BackKeyPressed() const { return _sample.BackKey; }
    bool UndoKeyPressed() const { return _sample.UndoKey; }
    bool ConfirmKeyPressed() const { return _sample.ConfirmKey; }
    bool RestartKeyPressed() const { return _sample.RestartKey; }
    // Set by the UI pass of the frame; false until then.
    bool IsPointerOverUi() const { return _overUi; }
    void SetPointerOverUi(bool over) { _overUi = over; }

    void BeginFrame(const PointerSample& sample)
    {
        _wasHeld = _sample.Held;
        _sample = sample;
        _overUi = false;
    }

private:
    PointerSample _sample;
    bool _wasHeld = false;
    bool _overUi = false;
};

} // namespace Engine
