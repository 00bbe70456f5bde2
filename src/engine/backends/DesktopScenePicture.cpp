// A desktop keeps the picture in a renderbuffer of its own and blits it back. (A page keeps
// none: a WebGL canvas's default framebuffer is not one a blit can write back pixel for pixel
// into, so its frames over the picture came out black; it draws every such frame in full.)
#include "engine/backends/ScenePicture.h"

#include <GLES3/gl3.h>

namespace Engine::Backends {

ScenePicture::~ScenePicture() { Release(); }

void ScenePicture::Release()
{
    if (_framebuffer)
        glDeleteFramebuffers(1, &_framebuffer);
    if (_colour)
        glDeleteRenderbuffers(1, &_colour);
    _framebuffer = 0;
    _colour = 0;
    _allocated = {0, 0};
    _held = false;
}

bool ScenePicture::Keep(std::uint64_t look, Vector2Int size)
{
    _held = false;
    if (size.x <= 0 || size.y <= 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // A blit into a multisampled framebuffer is refused; resolving one out of it is not the
    // frame it shows back.
    if (samples > 0)
        return false;
    if (!_framebuffer) {
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(1, &_colour);
    }
    if (_allocated.x != size.x || _allocated.y != size.y) {
        glBindRenderbuffer(GL_RENDERBUFFER, _colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
        const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            _allocated = {0, 0};
            return false;
        }
        _allocated = size;
    }
    // An error left from before is not this copy's.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _framebuffer);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR)
        return false;
    _size = size;
    _look = look;
    _held = true;
    return true;
}

void ScenePicture::Show()
{
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Engine::Backends
