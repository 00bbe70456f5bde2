#pragma once

#include "engine/Input.h"
#include "engine/Math.h"

#include <SDL.h>

#include <deque>
#include <functional>
#include <vector>

namespace Engine::Backends {

// Where an SDL mouse position (window points, origin top-left, y down) is in pointer space
// (drawable pixels, origin bottom-left, y up). A point covers a block of pixels on a high-DPI
// screen; the pointer goes to the block's centre, so a click on the top row of points lands
// inside the screen, not on its top edge (which no widget contains).
Vector2 MousePointToPointer(int x, int y, Vector2Int windowSize, Vector2Int drawableSize);
// The same for a finger: SDL gives 0..1 across the window, top-down.
Vector2 FingerToPointer(float x, float y, Vector2Int drawableSize);
// 1 right, 2 left, 3 up, 4 down for the arrow keys and W/A/S/D, else 0. By scancode, so the
// four keys under the left hand steer on every keyboard layout.
int32_t DirectionKeyFor(SDL_Scancode scancode);

// Turns SDL events into one PointerSample per frame. The pointer is the mouse or the first
// finger down (a touch screen's own copy of that finger as a mouse is ignored, so a tap is not
// seen twice). A frame sees at most one press or release: a tap, or a whole flick, that came
// and went between two frames is handed out as a press on one frame and the release on the
// next, so the game never misses either. Key presses are queued the same way, one per frame.
class PointerTracker {
public:
    // Needed to convert mouse positions; the source refreshes them before every batch.
    void SetSizes(Vector2Int windowSize, Vector2Int drawableSize);
    void Handle(const SDL_Event& event);
    // This frame's sample.
    PointerSample Take();
    // The pointer is a finger: the latest pointer event was a touch, not the mouse. A lifted
    // finger leaves the pointer where it was, over whatever was tapped last.
    bool Touching() const { return _touch; }

private:
    struct Change {
        Vector2 Position;
        bool Held;
        bool Edge; // a press or a release, which a frame of its own must see
    };
    void Record(Vector2 position, bool held);

    Vector2Int _windowSize{1, 1};
    Vector2Int _drawableSize{1, 1};
    std::deque<Change> _changes;
    std::deque<int32_t> _directions;
    int _backPresses = 0;
    int _undoPresses = 0;
    int _confirmPresses = 0;
    int _restartPresses = 0;
    PointerSample _delivered;
    // The pointer as the latest event left it: what later changes build on.
    Vector2 _latestPosition{0.0f, 0.0f};
    bool _mouseHeld = false;
    bool _fingerDown = false;
    bool _touch = false;
    SDL_FingerID _finger = 0;
};

// The window build's input: pumps SDL's event queue at the start of every frame, shows every
// event to the observers (the interface layer, the window's resize handling) and keeps the
// pointer, the keys and the request to quit.
class SdlInputSource final : public IInputSource {
public:
    using Observer = std::function<void(const SDL_Event&)>;

    explicit SdlInputSource(SDL_Window* window);

    void AddObserver(Observer observer) { _observers.push_back(std::move(observer)); }

    PointerSample Poll() override;
    bool QuitRequested() override { return _quit; }
    bool Touching() const { return _tracker.Touching(); }

private:
    SDL_Window* _window;
    PointerTracker _tracker;
    std::vector<Observer> _observers;
    bool _quit = false;
};

} // namespace Engine::Backends
