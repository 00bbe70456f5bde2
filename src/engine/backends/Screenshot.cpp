#include "engine/backends/Screenshot.h"

#include <GLES3/gl3.h>

// The writer's functions stay private to this file, so no other copy of stb in the link can
// clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstddef>

namespace Engine::Backends {

std::vector<uint8_t> BottomUpRgbaToTopDownRgb(const uint8_t* rgba, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    std::vector<uint8_t> rgb(w * h * 3);
    for (std::size_t row = 0; row < h; ++row) {
        const uint8_t* from = rgba + (h - 1 - row) * w * 4;
        uint8_t* to = rgb.data() + row * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            to[x * 3 + 0] = from[x * 4 + 0];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    return rgb;
}

bool SaveFramebufferPng(const std::filesystem::path& file, int width, int height, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "the framebuffer is empty";
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Only our own failure counts: whatever an earlier call left behind is cleared first.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Rows of RGBA bytes are always a multiple of 4 long: the default alignment fits.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
        error = "glReadPixels failed with GL error " + std::to_string(status);
        return false;
    }
    const std::vector<uint8_t> rgb = BottomUpRgbaToTopDownRgb(rgba.data(), width, height);
    if (stbi_write_png(file.string().c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        error = "could not write " + file.string();
        return false;
    }
    return true;
}

} // namespace Engine::Backends
