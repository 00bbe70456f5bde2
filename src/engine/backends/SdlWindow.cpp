/*
 * Brings up SDL video, a window and an OpenGL ES 3.0 context in one call, then answers questions
 * about sizes and the display and presents frames. Open works strictly in order: subsystem, driver
 * check, GL attributes, window, context, swap interval. A failure before the swap interval fills
 * `error` and returns null, while missing vsync is only logged. The destructor undoes the steps in
 * reverse.
 */
#include "engine/backends/SdlWindow.h"

#include "engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That test sits in a
// nested #if because a preprocessor without __has_feature could not parse the call.
#define TANDREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANDREL_SANITIZED 1
#endif
#endif

namespace Engine::Backends {

float DpiOrDefault(int result, float diagonalDpi)
{
    // SDL reports success as 0, but the value is still checked: a result of 0 with a diagonal of 0
    // or NaN gives 96, and so does a result of -1.
    return result == 0 && std::isfinite(diagonalDpi) && diagonalDpi > 0.0f ? diagonalDpi : 96.0f;
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = fmt::format("SDL could not start its video subsystem: {}", SDL_GetError());
        return nullptr;
    }
    // Owned from here on, so each early return below runs the destructor, which skips handles
    // still null and balances the SDL_InitSubSystem above.
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    // With no display SDL quietly draws into memory; a player would get a game nobody can see
    // that never ends. Only when asked for by name (tests, tools) is that what we want.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && std::string_view(driver) == "offscreen" && !(asked && std::string_view(asked) == "offscreen")) {
        error = "there is no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?); "
                "--headless runs the game without one";
        return nullptr;
    }

    // The same GL the phone and the browser (WebGL 2) give us, so the desktop shows what
    // they will.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = std::max(settings.Width, 1);
    int height = std::max(settings.Height, 1);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        // One factor for both sides keeps the aspect ratio: 1000x2000 on a usable 1920x1000 gives
        // min(1.92, 0.5) = 0.5, so 500x1000.
        const double fit = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        width = std::max(1, static_cast<int>(width * fit));
        height = std::max(1, static_cast<int>(height * fit));
    }
    window->_window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->_window) {
        error = fmt::format("SDL could not open a {}x{} window: {}", width, height, SDL_GetError());
        return nullptr;
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) {
        error = fmt::format("no OpenGL ES 3.0 context: {}", SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window->_window, window->_context) != 0) {
        error = fmt::format("the OpenGL ES context cannot be made current: {}", SDL_GetError());
        return nullptr;
    }
#if defined(TANDREL_SANITIZED)
    KeepGraphicsDriversLoaded();
#endif
    // The swap interval applies to the current context, so this must follow SDL_GL_MakeCurrent.
    window->_vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!window->_vsync)
        Log::Info(fmt::format("No vsync ({}); the frame loop paces itself", SDL_GetError()));
    return window;
}

SdlWindow::~SdlWindow()
{
    // The context goes before its window, and the subsystem both depend on goes last.
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vector2Int SdlWindow::DrawableSize() const
{
    Vector2Int size;
    // Pixels, which can outnumber the points WindowSize returns on a high-DPI screen.
    SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    return size;
}

Vector2Int SdlWindow::WindowSize() const
{
    Vector2Int size;
    SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

DisplayFacts SdlWindow::ReadDisplay() const
{
    DisplayFacts facts;
    // SDL returns a negative index on failure; the first display then stands in.
    const int display = std::max(SDL_GetWindowDisplayIndex(_window), 0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0)
        facts.RefreshRate = std::max(mode.refresh_rate, 0);
    float diagonal = 0.0f;
    const int result = SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr);
    facts.Dpi = DpiOrDefault(result, diagonal);
    return facts;
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(_window); }

} // namespace Engine::Backends
