#pragma once

#include <imgui.h>

#include <filesystem>
#include <memory>

namespace Engine::Backends {

// What draws ImGui's lists into GL, one per platform: a desktop's own program, kept between
// starts as the driver's binary, with the font atlas as one channel
// (DesktopInterfaceRenderer.cpp); the page's ImGui OpenGL 3 backend, as WebGL has neither
// program binaries nor texture swizzles (PageInterfaceRenderer.cpp). ImGuiLayer owns one and
// calls it in this order: Start, PrepareGl (perhaps on another thread), then per frame
// NewFrame and Render. It goes while ImGui's context and the GL context are still there.
class InterfaceRenderer {
public:
    // This platform's renderer. `programCache` is the folder of the driver's binaries (empty:
    // none are kept).
    static std::unique_ptr<InterfaceRenderer> Make(std::filesystem::path programCache);
    // What this platform's renderer will upload of a freshly built atlas, made where the fonts
    // are baked (perhaps on another thread, with no ImGui context) instead of in the first frame.
    static void PrepareFontPixels(ImFontAtlas& atlas);

    virtual ~InterfaceRenderer() = default;
    InterfaceRenderer(const InterfaceRenderer&) = delete;
    InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

    // Right after ImGui's context is made; false when this renderer cannot draw at all.
    virtual bool Start() = 0;
    // The GL objects and the font texture, made unless they are there. May run on another
    // thread with the GL context current there; logs nothing, as that thread's lines would
    // race the game's.
    virtual void PrepareGl() = 0;
    // On the game's thread as an interface frame begins: what PrepareGl makes, made now if it
    // has not been, and a program that did not link said once.
    virtual void NewFrame() = 0;
    // Around a rebuild of the atlas for another scale: the texture of the old glyphs let go
    // before, and the new glyphs' texture asked for after.
    virtual void DropFontTexture() = 0;
    virtual void FontsRebuilt() = 0;
    // Draws `data` into the bound framebuffer, putting back the GL state it changes.
    virtual void Render(ImDrawData* data) = 0;
    // Whether the program came from a binary an earlier start kept rather than from source.
    virtual bool ProgramFromCache() const = 0;

protected:
    InterfaceRenderer() = default;
};

} // namespace Engine::Backends
