/*
 * Makes the GL surroundings that window tests draw in: a hidden window with a GLES 3 context, a
 * framebuffer of a chosen size, and on top of them either the scene renderer or the interface
 * layer. Opening goes from SDL to window to context, stops at the first failure and leaves the
 * reason in a string. Closing goes the other way and copes with a half-finished opening, because
 * each step checks what was really made.
 */
#include "window/OffscreenGl.h"

#include <cstdlib>
#include <utility>

namespace Tandrel::Testing {

bool OffscreenGl::Open(std::string& why, const char* title)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // Set only once SDL has started, so that Close gives back exactly one start, even if the
    // window or context fails below.
    _sdl = true;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    _window = SDL_CreateWindow(title, 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!_window) {
        why = std::string("window: ") + SDL_GetError();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        why = std::string("GLES 3 context: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool OffscreenGl::Resize(int width, int height)
{
    // A non-zero framebuffer also means both renderbuffers exist; the three are made and deleted
    // together.
    if (_framebuffer) {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteRenderbuffers(2, _buffers);
        _framebuffer = 0;
    }
    // Deleting a bound framebuffer puts binding 0 back, so drawing returns to the window's own.
    if (width <= 0 || height <= 0)
        return true;
    glGenRenderbuffers(2, _buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, _buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, _buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _buffers[1]);
    // The new framebuffer is left bound.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OffscreenGl::Close()
{
    if (_context) {
        // Deleting GL objects needs the context, so this comes before the context goes.
        Resize(0, 0);
        SDL_GL_DeleteContext(_context);
    }
    if (_window)
        SDL_DestroyWindow(_window);
    if (_sdl)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *this = OffscreenGl{};
}

void RendererRig::Open(const char* title, int width, int height, Engine::Backends::SceneContent content)
{
    if (!_target.Open(_noContext, title))
        return;
    // An incomplete framebuffer is reported as having no context, so suites skip instead of
    // failing.
    if (width > 0 && height > 0 && !_target.Resize(width, height)) {
        _noContext = "the test framebuffer is incomplete";
        return;
    }
    _renderer = std::make_unique<Engine::Backends::GlesRenderer>("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                                 std::move(content));
    if (!_renderer->Initialize(_initializeError))
        _renderer.reset();
}

void RendererRig::Close()
{
    // The renderer is destroyed while its context still exists.
    _renderer.reset();
    _target.Close();
}

InterfaceWindow OpenInterfaceWindow(const char* fontFile, std::string& why)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    InterfaceWindow opened;
    opened.Window = Engine::Backends::SdlWindow::Open({}, why);
    if (!opened.Window)
        return opened;
    opened.Layer = std::make_unique<Engine::Backends::ImGuiLayer>(opened.Window->Handle(), opened.Window->Context(), fontFile);
    if (!opened.Layer->Initialize(why))
        opened.Layer.reset();
    return opened;
}

} // namespace Tandrel::Testing
