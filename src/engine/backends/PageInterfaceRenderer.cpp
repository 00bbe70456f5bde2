// The page's interface renderer. What the page does differently from a desktop goes in Page*.cpp
// files like this one (the desktop's in Desktop*.cpp), not in #if blocks in shared code.
#include "engine/backends/InterfaceRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

namespace Engine::Backends {
namespace {
// Dear ImGui's own OpenGL 3 backend, as it is. WebGL keeps no program binaries and has no
// texture swizzle, the two things the desktop's renderer does its own way, so the page keeps
// the backend's program, linked at every start, and its RGBA font texture.
class PageInterfaceRenderer final : public InterfaceRenderer {
public:
    PageInterfaceRenderer() = default;
    ~PageInterfaceRenderer() override
    {
        if (_started)
            ImGui_ImplOpenGL3_Shutdown();
    }
    PageInterfaceRenderer(const PageInterfaceRenderer&) = delete;
    PageInterfaceRenderer& operator=(const PageInterfaceRenderer&) = delete;

    bool Start() override
    {
        _started = ImGui_ImplOpenGL3_Init("#version 300 es");
        return _started;
    }

    // The backend makes its program, buffers and font texture on its first new frame.
    void PrepareGl() override { ImGui_ImplOpenGL3_NewFrame(); }
    void NewFrame() override { ImGui_ImplOpenGL3_NewFrame(); }

    void DropFontTexture() override { ImGui_ImplOpenGL3_DestroyFontsTexture(); }
    void FontsRebuilt() override { ImGui_ImplOpenGL3_CreateFontsTexture(); }

    void Render(ImDrawData* data) override { ImGui_ImplOpenGL3_RenderDrawData(data); }

    bool ProgramFromCache() const override { return false; }

private:
    bool _started = false;
};
} // namespace

std::unique_ptr<InterfaceRenderer> InterfaceRenderer::Make(std::filesystem::path)
{
    return std::make_unique<PageInterfaceRenderer>();
}

// The backend uploads the atlas as RGBA: made here too, it is work the first frame does not do.
void InterfaceRenderer::PrepareFontPixels(ImFontAtlas& atlas)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
}

} // namespace Engine::Backends
