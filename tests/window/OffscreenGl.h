#pragma once

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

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

} // namespace Tandrel::Testing
