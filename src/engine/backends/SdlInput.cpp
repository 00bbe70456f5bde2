#include "engine/backends/SdlInput.h"

namespace Engine::Backends {
namespace {
bool IsUndoKey(const SDL_Keysym& key)
{
    if (key.sym == SDLK_BACKSPACE)
        return true;
    return key.sym == SDLK_z && (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
}

// Nobody holds the pointer or a key down for long enough to fill these; a bound keeps a
// window that stopped drawing (and so stopped taking samples) from queueing without end.
constexpr std::size_t MaxQueuedChanges = 64;
constexpr std::size_t MaxQueuedKeys = 8;

// By the key's meaning, as the undo key: Enter (either one) and Space take a screen's way on.
bool IsConfirmKey(const SDL_Keysym& key)
{
    return key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.sym == SDLK_SPACE;
}

// R alone: with Ctrl or Cmd it is the browser's reload, or the system's, not ours.
bool IsRestartKey(const SDL_Keysym& key) { return key.sym == SDLK_r && (key.mod & (KMOD_CTRL | KMOD_GUI)) == 0; }

float Ratio(int drawable, int window) { return window > 0 ? static_cast<float>(drawable) / static_cast<float>(window) : 1.0f; }
} // namespace

Vector2 MousePointToPointer(int x, int y, Vector2Int windowSize, Vector2Int drawableSize)
{
    const float sx = Ratio(drawableSize.x, windowSize.x);
    const float sy = Ratio(drawableSize.y, windowSize.y);
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(drawableSize.y) - (static_cast<float>(y) + 0.5f) * sy};
}

Vector2 FingerToPointer(float x, float y, Vector2Int drawableSize)
{
    return {x * static_cast<float>(drawableSize.x), (1.0f - y) * static_cast<float>(drawableSize.y)};
}

int32_t DirectionKeyFor(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: return 1;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: return 2;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: return 3;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: return 4;
    default: return 0;
    }
}

// --- PointerTracker ---------------------------------------------------------------------------

void PointerTracker::SetSizes(Vector2Int windowSize, Vector2Int drawableSize)
{
    _windowSize = windowSize;
    _drawableSize = drawableSize;
}

void PointerTracker::Record(Vector2 position, bool held)
{
    _latestPosition = position;
    const bool latestHeld = _changes.empty() ? _delivered.Held : _changes.back().Held;
    const bool edge = held != latestHeld;
    // A move only refines the last change, unless that one was a press or release: the frame
    // of a press must see where the press was, not where the pointer went after it.
    if (!edge && !_changes.empty() && !_changes.back().Edge) {
        _changes.back().Position = position;
        return;
    }
    if (_changes.size() >= MaxQueuedChanges)
        _changes.pop_front();
    _changes.push_back({position, held, edge});
}

void PointerTracker::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return;
        _mouseHeld = event.type == SDL_MOUSEBUTTONDOWN;
        _touch = false;
        Record(MousePointToPointer(event.button.x, event.button.y, _windowSize, _drawableSize), _mouseHeld || _fingerDown);
        return;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return;
        _touch = false;
        Record(MousePointToPointer(event.motion.x, event.motion.y, _windowSize, _drawableSize), _mouseHeld || _fingerDown);
        return;
    case SDL_FINGERDOWN:
        if (_fingerDown)
            return; // a second finger is not the pointer
        _fingerDown = true;
        _touch = true;
        _finger = event.tfinger.fingerId;
        Record(FingerToPointer(event.tfinger.x, event.tfinger.y, _drawableSize), true);
        return;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (!_fingerDown || event.tfinger.fingerId != _finger)
            return;
        if (event.type == SDL_FINGERUP)
            _fingerDown = false;
        Record(FingerToPointer(event.tfinger.x, event.tfinger.y, _drawableSize), _mouseHeld || _fingerDown);
        return;
    case SDL_WINDOWEVENT:
        // The window lost the keyboard and mouse (another app, a dialog): a press that was
        // under way will never see its release, so it ends here.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (_mouseHeld || _fingerDown)) {
            _mouseHeld = false;
            _fingerDown = false;
            Record(_latestPosition, false);
        }
        return;
    case SDL_KEYDOWN:
        // By the key's meaning, not its place: Z is where the layout puts it. A held undo key
        // repeats; the game takes one undo per rest.
        if (IsUndoKey(event.key.keysym)) {
            if (static_cast<std::size_t>(_undoPresses) < MaxQueuedKeys)
                ++_undoPresses;
            return;
        }
        if (event.key.repeat != 0)
            return; // a held arrow is one swipe, not one per key repeat
        if (IsConfirmKey(event.key.keysym)) {
            if (static_cast<std::size_t>(_confirmPresses) < MaxQueuedKeys)
                ++_confirmPresses;
            return;
        }
        if (IsRestartKey(event.key.keysym)) {
            if (static_cast<std::size_t>(_restartPresses) < MaxQueuedKeys)
                ++_restartPresses;
            return;
        }
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE || event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            if (static_cast<std::size_t>(_backPresses) < MaxQueuedKeys)
                ++_backPresses;
        } else if (const int32_t direction = DirectionKeyFor(event.key.keysym.scancode);
                   direction != 0 && _directions.size() < MaxQueuedKeys) {
            _directions.push_back(direction);
        }
        return;
    default: return;
    }
}

PointerSample PointerTracker::Take()
{
    PointerSample sample;
    sample.Position = _delivered.Position;
    sample.Held = _delivered.Held;
    while (!_changes.empty()) {
        const Change change = _changes.front();
        _changes.pop_front();
        sample.Position = change.Position;
        sample.Held = change.Held;
        if (change.Edge)
            break;
    }
    _delivered.Position = sample.Position;
    _delivered.Held = sample.Held;
    if (!_directions.empty()) {
        sample.DirectionKey = _directions.front();
        _directions.pop_front();
    }
    if (_backPresses > 0) {
        sample.BackKey = true;
        --_backPresses;
    }
    if (_undoPresses > 0) {
        sample.UndoKey = true;
        --_undoPresses;
    }
    if (_confirmPresses > 0) {
        sample.ConfirmKey = true;
        --_confirmPresses;
    }
    if (_restartPresses > 0) {
        sample.RestartKey = true;
        --_restartPresses;
    }
    return sample;
}

// --- SdlInputSource ---------------------------------------------------------------------------

SdlInputSource::SdlInputSource(SDL_Window* window) : _window(window) {}

PointerSample SdlInputSource::Poll()
{
    auto refreshSizes = [this] {
        Vector2Int windowSize{1, 1};
        Vector2Int drawableSize{1, 1};
        if (_window) {
            SDL_GetWindowSize(_window, &windowSize.x, &windowSize.y);
            SDL_GL_GetDrawableSize(_window, &drawableSize.x, &drawableSize.y);
        }
        _tracker.SetSizes(windowSize, drawableSize);
    };
    refreshSizes();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            refreshSizes();
        for (const Observer& observer : _observers)
            observer(event);
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: _quit = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                _quit = true;
            break;
        default: break;
        }
        // Letters typed into a text field are the field's, not swipes.
        if (event.type == SDL_KEYDOWN && SDL_IsTextInputActive() == SDL_TRUE)
            continue;
        _tracker.Handle(event);
    }
    return _tracker.Take();
}

} // namespace Engine::Backends
