#pragma once

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "engine/backends/GlesRenderer.h"
#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/SdlWindow.h"

#include <memory>
#include <string>

namespace Tandrel::Testing {

// A hidden window's GLES 3 context drawing into a framebuffer of our own, so a test reads
// exactly the pixels it asked for, whatever size the window came out. SDL's offscreen driver
// unless the environment names another: CI has no display.
class OffscreenGl {
public:
    // False, with the reason in `why`, when no GLES 3 context can be had here.
    bool Open(std::string& why, const char* title);
    // A framebuffer of this size replaces the last one (0 × 0: none); false if incomplete.
    bool Resize(int width, int height);
    void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer); }
    void Close();

private:
    bool _sdl = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    GLuint _framebuffer = 0;
    GLuint _buffers[2] = {0, 0};
};

// The real scene renderer in an offscreen context, made once for a test suite: a suite opens
// it in SetUpTestSuite, closes it in TearDownTestSuite, and skips its tests where NoContext
// says there is no context here, failing them where the renderer did not initialise.
class RendererRig {
public:
    // With a width and a height, also a framebuffer of that size; the renderer is told `content`.
    void Open(const char* title, int width = 0, int height = 0, Engine::Backends::SceneContent content = {});
    void Close();

    const std::string& NoContext() const { return _noContext; }
    const std::string& InitializeError() const { return _initializeError; }
    OffscreenGl& Target() { return _target; }
    // Null when it did not initialise.
    Engine::Backends::GlesRenderer* Renderer() const { return _renderer.get(); }

private:
    OffscreenGl _target;
    std::unique_ptr<Engine::Backends::GlesRenderer> _renderer;
    std::string _noContext;
    std::string _initializeError;
};

// A hidden window with the real interface layer in it, for suites that read back what ImGui
// draws. The layer is null, with the reason in `why`, where it did not start; both are, where
// no window opens here.
struct InterfaceWindow {
    std::unique_ptr<Engine::Backends::SdlWindow> Window;
    std::unique_ptr<Engine::Backends::ImGuiLayer> Layer;
};
InterfaceWindow OpenInterfaceWindow(const char* fontFile, std::string& why);

// Whether the current context's driver offers program binaries at all (Mesa does only while its
// own shader cache works): without, every program is linked from source and nothing is kept.
inline bool DriverOffersProgramBinaries()
{
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

} // namespace Tandrel::Testing
