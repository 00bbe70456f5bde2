// The desktop's interface renderer. What the desktop does differently from the page goes in
// Desktop*.cpp files like this one (the page's in Page*.cpp), not in #if blocks in shared code.
#include "engine/backends/InterfaceRenderer.h"
#include "engine/backends/ProgramBinaries.h"

#include "engine/Log.h"

#include <fmt/format.h>
#include <imgui.h>

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace Engine::Backends {
namespace {
// ImGui's vertex and fragment shaders, as its GL backend has them for GLSL ES 3.00.
const char* const InterfaceVertexShader = "#version 300 es\n"
                                          "precision highp float;\n"
                                          "layout (location = 0) in vec2 Position;\n"
                                          "layout (location = 1) in vec2 UV;\n"
                                          "layout (location = 2) in vec4 Color;\n"
                                          "uniform mat4 ProjMtx;\n"
                                          "out vec2 Frag_UV;\n"
                                          "out vec4 Frag_Color;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    Frag_UV = UV;\n"
                                          "    Frag_Color = Color;\n"
                                          "    gl_Position = ProjMtx * vec4(Position.xy,0,1);\n"
                                          "}\n";
const char* const InterfaceFragmentShader = "#version 300 es\n"
                                            "precision mediump float;\n"
                                            "uniform sampler2D Texture;\n"
                                            "in vec2 Frag_UV;\n"
                                            "in vec4 Frag_Color;\n"
                                            "layout (location = 0) out vec4 Out_Color;\n"
                                            "void main()\n"
                                            "{\n"
                                            "    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);\n"
                                            "}\n";

// ImGui's draw lists in the same state, through the same shaders, as its GL backend draws them.
// Its program is the difference: the backend links it from source at every start; this one is
// the driver's own binary of it when an earlier start left one that the driver still takes.
struct InterfaceGl {
    GLuint Program = 0;
    GLuint VertexBuffer = 0;
    GLuint IndexBuffer = 0;
    GLuint VertexArray = 0;
    GLint TextureLocation = -1;
    GLint ProjectionLocation = -1;
    bool FromCache = false;
    bool Linked = true;
    std::string LinkError; // what the driver said when it did not link
    GLsizeiptr VertexBytes = 0;
    GLsizeiptr IndexBytes = 0;

    explicit InterfaceGl(const std::filesystem::path& cache)
    {
        const LinkedProgram linked = LinkProgram({"interface", InterfaceVertexShader, InterfaceFragmentShader}, cache);
        Program = linked.Id;
        FromCache = linked.FromCache;
        Linked = linked.Id != 0;
        LinkError = linked.Error;
        if (Linked) {
            TextureLocation = glGetUniformLocation(Program, "Texture");
            ProjectionLocation = glGetUniformLocation(Program, "ProjMtx");
        }
        glGenBuffers(1, &VertexBuffer);
        glGenBuffers(1, &IndexBuffer);
        glGenVertexArrays(1, &VertexArray);
    }
    ~InterfaceGl()
    {
        glDeleteVertexArrays(1, &VertexArray);
        glDeleteBuffers(1, &IndexBuffer);
        glDeleteBuffers(1, &VertexBuffer);
        glDeleteProgram(Program);
    }
    InterfaceGl(const InterfaceGl&) = delete;
    InterfaceGl& operator=(const InterfaceGl&) = delete;

    void Render(const ImDrawData& data)
    {
        const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
        const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
        if (width <= 0 || height <= 0)
            return;
        // The state it changes is put back, for the scene's renderer keeps its own.
        GLint activeTexture = 0, program = 0, texture = 0, arrayBuffer = 0, vertexArray = 0;
        GLint viewport[4] = {}, scissor[4] = {};
        GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0, blendRgb = 0, blendAlpha = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendAlpha);
        const GLboolean blend = glIsEnabled(GL_BLEND);
        const GLboolean cull = glIsEnabled(GL_CULL_FACE);
        const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
        const GLboolean stencil = glIsEnabled(GL_STENCIL_TEST);
        const GLboolean scissorTest = glIsEnabled(GL_SCISSOR_TEST);

        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        const float left = data.DisplayPos.x;
        const float right = data.DisplayPos.x + data.DisplaySize.x;
        const float top = data.DisplayPos.y;
        const float bottom = data.DisplayPos.y + data.DisplaySize.y;
        const float projection[4][4] = {
            {2.0f / (right - left), 0.0f, 0.0f, 0.0f},
            {0.0f, 2.0f / (top - bottom), 0.0f, 0.0f},
            {0.0f, 0.0f, -1.0f, 0.0f},
            {(right + left) / (left - right), (top + bottom) / (bottom - top), 0.0f, 1.0f},
        };
        glUseProgram(Program);
        glUniform1i(TextureLocation, 0);
        glUniformMatrix4fv(ProjectionLocation, 1, GL_FALSE, &projection[0][0]);
        glBindVertexArray(VertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, IndexBuffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));

        const ImVec2 offset = data.DisplayPos;
        const ImVec2 scale = data.FramebufferScale;
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList* list = data.CmdLists[n];
            // The buffers only grow: a driver that allocates anew for every upload would do so for
            // each list of every frame.
            const auto vertexBytes = static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert));
            const auto indexBytes = static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
            if (vertexBytes > VertexBytes) {
                VertexBytes = vertexBytes;
                glBufferData(GL_ARRAY_BUFFER, VertexBytes, nullptr, GL_STREAM_DRAW);
            }
            if (indexBytes > IndexBytes) {
                IndexBytes = indexBytes;
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, IndexBytes, nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, list->VtxBuffer.Data);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, list->IdxBuffer.Data);
            for (const ImDrawCmd& command : list->CmdBuffer) {
                if (command.UserCallback)
                    continue;
                const ImVec2 low((command.ClipRect.x - offset.x) * scale.x, (command.ClipRect.y - offset.y) * scale.y);
                const ImVec2 high((command.ClipRect.z - offset.x) * scale.x, (command.ClipRect.w - offset.y) * scale.y);
                if (high.x <= low.x || high.y <= low.y)
                    continue;
                glScissor(static_cast<int>(low.x), static_cast<int>(static_cast<float>(height) - high.y),
                          static_cast<int>(high.x - low.x), static_cast<int>(high.y - low.y));
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(command.GetTexID())));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               at(command.IdxOffset * sizeof(ImDrawIdx)));
            }
        }

        glUseProgram(static_cast<GLuint>(program));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBlendEquationSeparate(static_cast<GLenum>(blendRgb), static_cast<GLenum>(blendAlpha));
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        const auto restore = [](GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); };
        restore(GL_BLEND, blend);
        restore(GL_CULL_FACE, cull);
        restore(GL_DEPTH_TEST, depth);
        restore(GL_STENCIL_TEST, stencil);
        restore(GL_SCISSOR_TEST, scissorTest);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
};

class DesktopInterfaceRenderer final : public InterfaceRenderer {
public:
    explicit DesktopInterfaceRenderer(std::filesystem::path programCache) : _programCache(std::move(programCache)) {}
    ~DesktopInterfaceRenderer() override
    {
        if (_fontTexture != 0)
            glDeleteTextures(1, &_fontTexture);
        _gl.reset();
    }
    DesktopInterfaceRenderer(const DesktopInterfaceRenderer&) = delete;
    DesktopInterfaceRenderer& operator=(const DesktopInterfaceRenderer&) = delete;

    bool Start() override
    {
        ImGui::GetIO().BackendRendererName = "tandrel_gles3";
        return true;
    }

    void PrepareGl() override
    {
        MakeProgram();
        UseAlphaFontTexture();
    }

    void NewFrame() override
    {
        MakeProgram();
        // Made perhaps on another thread, whose log lines would race this one's.
        if (!_gl->Linked && !_linkFailureLogged) {
            Log::Error(fmt::format("The interface's shaders did not link: {}", _gl->LinkError));
            _linkFailureLogged = true;
        }
        UseAlphaFontTexture();
    }

    // The texture is kept and filled again from the new atlas.
    void DropFontTexture() override {}

    void FontsRebuilt() override
    {
        // The texture holds the old glyphs: uploaded again from the new atlas.
        ImGui::GetIO().Fonts->SetTexID(nullptr);
    }

    void Render(ImDrawData* data) override
    {
        if (data && _gl)
            _gl->Render(*data);
    }

    bool ProgramFromCache() const override { return _gl && _gl->FromCache; }

private:
    void MakeProgram()
    {
        if (!_gl)
            _gl = std::make_unique<InterfaceGl>(_programCache);
    }

    // ImGui's GL backend uploads its font atlas as RGBA, white with the glyphs' coverage in
    // alpha: four bytes a texel for one byte of information, megabytes held by the driver for
    // the whole run. The same texels as one red channel, read back as (1, 1, 1, red) by the
    // texture's swizzle, sample to exactly what the backend's shader saw.
    void UseAlphaFontTexture()
    {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        if (_fontTexture != 0 && atlas.TexID == reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(_fontTexture)))
            return;
        // Only while the atlas still has its pixels: asked after ClearTexData, ImGui would build
        // the whole atlas again.
        if (atlas.TexPixelsAlpha8 == nullptr)
            return;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (_fontTexture == 0)
            glGenTextures(1, &_fontTexture);
        glBindTexture(GL_TEXTURE_2D, _fontTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(_fontTexture)));
    }

    std::filesystem::path _programCache;
    std::unique_ptr<InterfaceGl> _gl;
    GLuint _fontTexture = 0;
    bool _linkFailureLogged = false;
};
} // namespace

std::unique_ptr<InterfaceRenderer> InterfaceRenderer::Make(std::filesystem::path programCache)
{
    return std::make_unique<DesktopInterfaceRenderer>(std::move(programCache));
}

// A desktop uploads the glyphs' one channel, which the atlas's build has made already.
void InterfaceRenderer::PrepareFontPixels(ImFontAtlas&) {}

} // namespace Engine::Backends
