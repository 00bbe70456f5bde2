#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/InterfaceRenderer.h"

#include "engine/Log.h"
#include "engine/Widgets.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace Engine::Backends {
namespace {
// Latin with its accents, and the black star a total of stars is written with. Every glyph is
// in the atlas texture, whose upload is part of the first frame: a wider range costs start-up
// time, so the title size has ASCII only.
const ImWchar LatinGlyphs[] = {0x0020, 0x00FF, 0x2605, 0x2605, 0};
const ImWchar AsciiGlyphs[] = {0x0020, 0x007E, 0};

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
    InterfaceRenderer::PrepareFontPixels(*Atlas);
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
    _renderer.reset();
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

    _renderer = InterfaceRenderer::Make(_programCache);
    _glReady = _renderer->Start();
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
    _renderer->PrepareGl();
    if (_warmUpList) {
        // Through the texture the frames draw with, so the pipeline compiled is theirs.
        _warmUpList->CmdBuffer[0].TextureId = ImGui::GetIO().Fonts->TexID;
        _renderer->Render(&_warmUp);
    }
}

bool ImGuiLayer::ProgramFromCache() const { return _renderer && _renderer->ProgramFromCache(); }

void ImGuiLayer::DropWarmUp()
{
    if (!_warmUpList)
        return;
    _warmUp.Clear();
    IM_DELETE(_warmUpList);
    _warmUpList = nullptr;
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
        _renderer->DropFontTexture();
        if (!_fonts->Rebuild(scale)) {
            Log::Error(fmt::format("The interface font {} could not be rebuilt", _fontFile.string()));
            _fonts->Scale = std::max(scale, 0.25f);
        }
        ImGui::GetIO().FontDefault = _fonts->Sizes.Entries.size() > 1 ? _fonts->Sizes.Entries[1].Font : nullptr;
        _renderer->FontsRebuilt();
    }
    _renderer->NewFrame();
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

void ImGuiLayer::DrawFrame()
{
    if (_renderer)
        _renderer->Render(ImGui::GetDrawData());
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
