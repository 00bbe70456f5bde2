#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Backends {

// GL hands pixels over bottom row first, RGBA; a picture file wants the top row first, and the
// window's alpha is whatever blending left in it, so it is dropped: `width` × `height` RGB
// bytes, top-down. `rgba` holds width × height × 4 bytes.
std::vector<uint8_t> BottomUpRgbaToTopDownRgb(const uint8_t* rgba, int width, int height);

// Reads the bound framebuffer (the window's, after the frame's draw and before its swap) and
// writes it as a PNG. On false, `error` says why.
bool SaveFramebufferPng(const std::filesystem::path& file, int width, int height, std::string& error);

} // namespace Engine::Backends
