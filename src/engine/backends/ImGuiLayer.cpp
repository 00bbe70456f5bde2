#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/ProgramBinaries.h"

#include "engine/Log.h"
#include "engine/Widgets.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <fmt/format.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace Engine::Backends {
namespace {
// Latin with its accents. Every glyph is in the atlas texture, whose upload is part of the
// first frame: a wider range costs start-up time, so the title size has ASCII only.
const ImWchar LatinGlyphs[] = {0x0020, 0x00FF, 0};
const ImWchar AsciiGlyphs[] = {0x0020, 0x007E, 0};


#if !defined(__EMSCRIPTEN__)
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

#endif

// A folder opens as a stream too, and tells a size of no meaning.
bool ReadFontFile(const std::filesystem::path& file, std::vector<unsigned char>& data)
{
    std::error_code ec;
    data.clear();
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    data.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    return !data.empty() && in.read(reinterpret_cast<char*>(data.data()), size);
}
} // namespace

#if !defined(__EMSCRIPTEN__)
// ImGui's draw lists in the same state, through the same shaders, as its GL backend draws them.
// Its program is the difference: the backend links it from source at every start; this one is
// the driver's own binary of it when an earlier start left one that the driver still takes.
struct ImGuiLayer::InterfaceGl {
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
#else
struct ImGuiLayer::InterfaceGl {};
#endif

std::unique_ptr<InterfaceFonts> InterfaceFonts::Bake(const std::filesystem::path& fontFile, float scale)
{
    auto fonts = std::make_unique<InterfaceFonts>();
    fonts->FontFile = fontFile;
    if (!ReadFontFile(fontFile, fonts->FontData)) {
        fonts->Error = fmt::format("the interface font {} cannot be read", fontFile.string());
        return fonts;
    }
    fonts->Atlas = std::make_unique<ImFontAtlas>();
    if (!fonts->Rebuild(scale)) {
        fonts->Atlas.reset();
        fonts->Error = fmt::format("the interface font {} cannot be used", fontFile.string());
    }
    return fonts;
}

bool InterfaceFonts::Rebuild(float scale)
{
    Atlas->Clear();
    Sizes.Entries.clear();
    // The file is read again only when the screen's scale moved, which rebuilds the atlas.
    if (FontData.empty() && !ReadFontFile(FontFile, FontData))
        return false;
    scale = std::max(scale, 0.25f);
    for (std::size_t i = 0; i < std::size(ImGuiLayer::FontReferenceSizes); ++i) {
        const float reference = ImGuiLayer::FontReferenceSizes[i];
        const bool asciiOnly = i + 1 == std::size(ImGuiLayer::FontReferenceSizes);
        ImFontConfig config;
        // The atlas reads our copy of the file; it must not free it.
        config.FontDataOwnedByAtlas = false;
        // Small type gains from sub-pixel placement; large type does not, and oversampling
        // it only makes the atlas (and start-up) bigger.
        config.OversampleH = reference * scale <= 36.0f ? 2 : 1;
        config.OversampleV = 1;
        config.PixelSnapH = false;
        const float pixels = std::round(reference * scale);
        ImFont* font = Atlas->AddFontFromMemoryTTF(FontData.data(), static_cast<int>(FontData.size()), pixels, &config,
                                                   asciiOnly ? AsciiGlyphs : LatinGlyphs);
        if (!font)
            return false;
        Sizes.Entries.push_back({pixels, font, asciiOnly});
    }
    if (!Atlas->Build())
        return false;
    // Once built, the glyphs are in the atlas's pixels. ImGui keeps a copy of the font file
    // for each size (it copies what it does not own), and we keep one more: megabytes of
    // input that nothing reads until the next rebuild.
    Atlas->ClearInputData();
    FontData.clear();
    FontData.shrink_to_fit();
#if defined(__EMSCRIPTEN__)
    // The page's texture is uploaded as RGBA; made here too, it is work the first frame does
    // not do. A desktop uploads the glyphs' one channel only.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    Atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
#endif
    Scale = scale;
    return true;
}

bool InterfaceFonts::Fits(float scale) const
{
    return Atlas && Scale > 0.0f && std::abs(std::max(scale, 0.25f) - Scale) <= Scale * 0.05f;
}

ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_GLContext context, std::filesystem::path fontFile)
    : _window(window), _context(context), _fontFile(std::move(fontFile))
{
}

ImGuiLayer::~ImGuiLayer()
{
    DropWarmUp();
    if (_fontTexture != 0)
        glDeleteTextures(1, &_fontTexture);
    _gl.reset();
#if defined(__EMSCRIPTEN__)
    if (_glReady)
        ImGui_ImplOpenGL3_Shutdown();
#endif
    if (_sdlReady)
        ImGui_ImplSDL2_Shutdown();
    if (_created)
        ImGui::DestroyContext();
}

const FontSizes& ImGuiLayer::Fonts() const
{
    static const FontSizes none;
    return _fonts ? _fonts->Sizes : none;
}

bool ImGuiLayer::Initialize(std::string& error, std::unique_ptr<InterfaceFonts> prepared,
                            const std::function<void()>& glReady)
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    const float scale = Widget::ReferenceScale({width, height});
    _fonts = std::move(prepared);
    if (!_fonts || !_fonts->Fits(scale))
        _fonts = InterfaceFonts::Bake(_fontFile, scale);
    if (!_fonts->Atlas) {
        error = _fonts->Error;
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(_fonts->Atlas.get());
    _created = true;
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the interface's layout is the player's to save.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // ImGui's own windows (the text field) use the middle size.
    io.FontDefault = _fonts->Sizes.Entries[1].Font;
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = 12.0f;
    style.WindowRounding = 16.0f;

#if defined(__EMSCRIPTEN__)
    _glReady = ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    io.BackendRendererName = "tandrel_gles3";
    _glReady = true;
#endif
    if (!_glReady) {
        error = "ImGui's OpenGL ES 3 backend did not start";
        return false;
    }

    // One transparent, empty triangle cut to a single pixel: drawn through the same state as
    // the interface, it shows nothing and leaves the driver with everything compiled.
    _warmUpList = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    _warmUpList->VtxBuffer.resize(3);
    for (ImDrawVert& vertex : _warmUpList->VtxBuffer)
        vertex = ImDrawVert{ImVec2(0.0f, 0.0f), _fonts->Atlas->TexUvWhitePixel, IM_COL32(0, 0, 0, 0)};
    _warmUpList->IdxBuffer.resize(3);
    for (int i = 0; i < 3; ++i)
        _warmUpList->IdxBuffer[i] = static_cast<ImDrawIdx>(i);
    ImDrawCmd command;
    command.ClipRect = ImVec4(0.0f, 0.0f, 1.0f, 1.0f);
    command.ElemCount = 3;
    _warmUpList->CmdBuffer.push_back(command);
    _warmUp.Valid = true;
    _warmUp.CmdLists = &_warmUpList;
    _warmUp.CmdListsCount = 1;
    _warmUp.TotalVtxCount = 3;
    _warmUp.TotalIdxCount = 3;
    _warmUp.DisplayPos = ImVec2(0.0f, 0.0f);
    _warmUp.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    _warmUp.FramebufferScale = ImVec2(1.0f, 1.0f);
    if (glReady)
        glReady();
    _sdlReady = ImGui_ImplSDL2_InitForOpenGL(_window, _context);
    if (!_sdlReady) {
        error = "ImGui's SDL backend did not start";
        return false;
    }
    // SDL starts desktop windows with text entry on; keys belong to the game until a field
    // is being edited.
    SDL_StopTextInput();
    return true;
}

void ImGuiLayer::PrepareGl()
{
    if (!_glReady)
        return;
    CreateGl();
    UseAlphaFontTexture();
    if (_warmUpList) {
        // Through the texture the frames draw with, so the pipeline compiled is theirs.
        _warmUpList->CmdBuffer[0].TextureId = ImGui::GetIO().Fonts->TexID;
#if defined(__EMSCRIPTEN__)
        ImGui_ImplOpenGL3_RenderDrawData(&_warmUp);
#else
        _gl->Render(_warmUp);
#endif
    }
}

void ImGuiLayer::CreateGl()
{
#if defined(__EMSCRIPTEN__)
    ImGui_ImplOpenGL3_NewFrame();
#else
    if (!_gl)
        _gl = std::make_unique<InterfaceGl>(_programCache);
#endif
}

bool ImGuiLayer::ProgramFromCache() const
{
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return _gl && _gl->FromCache;
#endif
}

void ImGuiLayer::DropWarmUp()
{
    if (!_warmUpList)
        return;
    _warmUp.Clear();
    IM_DELETE(_warmUpList);
    _warmUpList = nullptr;
}

// ImGui's GL backend uploads its font atlas as RGBA, white with the glyphs' coverage in alpha:
// four bytes a texel for one byte of information, megabytes held by the driver for the whole
// run. The same texels as one red channel, read back as (1, 1, 1, red) by the texture's swizzle,
// sample to exactly what the backend's shader saw. WebGL has no swizzle, so the page keeps the
// backend's texture.
void ImGuiLayer::UseAlphaFontTexture()
{
#if !defined(__EMSCRIPTEN__)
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
#endif
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event)
{
    _eventsPending = true;
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiLayer::BeginFrame(Vector2Int screen, float scale)
{
    DropWarmUp();
    if (_fonts && !_fonts->Fits(scale)) {
#if defined(__EMSCRIPTEN__)
        ImGui_ImplOpenGL3_DestroyFontsTexture();
#endif
        if (!_fonts->Rebuild(scale)) {
            Log::Error(fmt::format("The interface font {} could not be rebuilt", _fontFile.string()));
            _fonts->Scale = std::max(scale, 0.25f);
        }
        ImGui::GetIO().FontDefault = _fonts->Sizes.Entries.size() > 1 ? _fonts->Sizes.Entries[1].Font : nullptr;
#if defined(__EMSCRIPTEN__)
        ImGui_ImplOpenGL3_CreateFontsTexture();
#else
        // The texture holds the old glyphs: uploaded again from the new atlas.
        ImGui::GetIO().Fonts->SetTexID(nullptr);
#endif
    }
    CreateGl();
#if !defined(__EMSCRIPTEN__)
    // Made perhaps on another thread, whose log lines would race this one's.
    if (!_gl->Linked && !_linkFailureLogged) {
        Log::Error(fmt::format("The interface's shaders did not link: {}", _gl->LinkError));
        _linkFailureLogged = true;
    }
#endif
    UseAlphaFontTexture();
    // The atlas's pixels are on the GPU now; ImGui keeps an RGBA copy besides its own alpha
    // one, megabytes the frames never read again (a rebuild makes them afresh).
    ImGui::GetIO().Fonts->ClearTexData();
    // The backend sets the system cursor on every frame, and under X11 each set is a request
    // flushed to the display server: a write, and a wake-up of the server, sixty times a
    // second for a cursor that never changes. Only a change is passed on.
    ImGuiIO& io = ImGui::GetIO();
    const int cursor = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
    const ImGuiConfigFlags flags = io.ConfigFlags;
    if (cursor == _cursorSet)
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_NewFrame();
    io.ConfigFlags = flags;
    _cursorSet = cursor;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    const float toPixelsX = windowWidth > 0 ? static_cast<float>(screen.x) / static_cast<float>(windowWidth) : 1.0f;
    const float toPixelsY = windowHeight > 0 ? static_cast<float>(screen.y) / static_cast<float>(windowHeight) : 1.0f;
    io.DisplaySize = {static_cast<float>(screen.x), static_cast<float>(screen.y)};
    io.DisplayFramebufferScale = {1.0f, 1.0f};
    if (io.MousePos.x > -FLT_MAX * 0.5f && io.MousePos.y > -FLT_MAX * 0.5f)
        io.MousePos = {io.MousePos.x * toPixelsX, io.MousePos.y * toPixelsY};
    ImGui::NewFrame();
}

void ImGuiLayer::SetTextEntry(bool on, ImVec4 area)
{
    if (!on) {
        SDL_StopTextInput();
        return;
    }
    // SDL places the on-screen keyboard and the IME box in window points.
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(_window, &pixelWidth, &pixelHeight);
    const float x = pixelWidth > 0 ? static_cast<float>(windowWidth) / static_cast<float>(pixelWidth) : 1.0f;
    const float y = pixelHeight > 0 ? static_cast<float>(windowHeight) / static_cast<float>(pixelHeight) : 1.0f;
    SDL_Rect rect{static_cast<int>(area.x * x), static_cast<int>(area.y * y), static_cast<int>((area.z - area.x) * x),
                  static_cast<int>((area.w - area.y) * y)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void ImGuiLayer::EndFrame()
{
    FinishFrame();
    DrawFrame();
}

void ImGuiLayer::FinishFrame() { ImGui::Render(); }

void ImGuiLayer::DrawFrame() { DrawData(); }

void ImGuiLayer::DrawData()
{
#if defined(__EMSCRIPTEN__)
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#else
    if (const ImDrawData* data = ImGui::GetDrawData(); data && _gl)
        _gl->Render(*data);
#endif
}


ImGuiInterfacePass::ImGuiInterfacePass(ImGuiLayer& layer, const UiPass* uiPass) : _layer(layer), _drawer(uiPass) {}

void ImGuiInterfacePass::Run()
{
    Build();
    Draw();
}

void ImGuiInterfacePass::Draw()
{
    if (_built)
        _layer.DrawFrame();
}

void ImGuiInterfacePass::Build()
{
    _rebuilt = false;
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) {
        _built = false;
        return;
    }
    const std::uint64_t key = _drawer.Prepare(*runtime);
    const bool events = _layer.TakeEvents();
    if (_built && key == _builtKey && !events && !_textEntry && !_drawer.EditingText())
        return;
    const InterfaceFrame frame = Widget::FrameOn(runtime->GetPlatform());
    _layer.BeginFrame(frame.Screen, frame.Scale);
    _drawer.DrawPrepared(*runtime, _layer.Fonts());
    _layer.FinishFrame();
    _built = true;
    _rebuilt = true;
    _builtKey = key;

    const bool editing = _drawer.EditingText();
    if (editing != _textEntry)
        _layer.SetTextEntry(editing, _drawer.EditedRect());
    _textEntry = editing;
}

} // namespace Engine::Backends
