#pragma once

#include "engine/Math.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace Engine::Backends {

struct WindowSettings {
    std::string Title = "Tandrel";
    // Window points; a phone's portrait screen by default. A display too small for it gets the
    // largest window of the same shape that fits.
    int Width = 720;
    int Height = 1280;
};

// What the display says about itself, with the gaps filled: SDL reports no density on many
// desktops and virtual displays, and a density of 0 would make every swipe threshold 0.
struct DisplayFacts {
    int RefreshRate = 0; // Hz of the current mode; 0 when the display does not say
    float Dpi = 96.0f;
};

// The density to use for what SDL_GetDisplayDPI gave: its diagonal figure when the call
// worked and gave a real number, else the desktop convention of 96.
float DpiOrDefault(int result, float diagonalDpi);

// Mesa frees the last of its driver's state by unloading the driver when SDL closes GL, so a
// leak checker finds those blocks with no owner and no library left to name. Keeping every
// loaded GL driver mapped until the process ends keeps them owned; sanitizer builds do this
// (SdlWindow::Open calls it), and so do tests that open GL themselves. Nothing on systems
// without dynamic GL drivers.
void KeepGraphicsDriversLoaded();

// A resizable, high-DPI aware SDL window with an OpenGL ES 3.0 context, current on the
// calling thread. Destroying it destroys the context: whatever holds GL objects of that
// context must be gone first.
class SdlWindow {
public:
    // Null on failure, with `error` saying what SDL refused.
    static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return _window; }
    SDL_GLContext Context() const { return _context; }
    // Pixels: what the viewport, the renderer and the pointer work in.
    Vector2Int DrawableSize() const;
    // Points: what SDL's mouse positions are in.
    Vector2Int WindowSize() const;
    bool Vsync() const { return _vsync; }
    DisplayFacts ReadDisplay() const;
    void Swap();

private:
    SdlWindow() = default;

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    bool _vsync = false;
};

} // namespace Engine::Backends
