#pragma once

#include "engine/backends/ImGuiWidgets.h"

#include "engine/Math.h"
#include "engine/Runtime.h"

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Backends {

class InterfaceRenderer;

// The interface's typeface read and rasterised into its atlas at a screen's scale. Neither
// ImGui's context nor GL takes part, so it can be made on another thread while the window
// opens, as long as no ImGui context exists until it is done (ImGui counts its allocations in
// the current context).
struct InterfaceFonts {
    std::filesystem::path FontFile;
    // The file while the atlas is being built; emptied once it is, and read again by a rebuild.
    std::vector<unsigned char> FontData;
    std::unique_ptr<ImFontAtlas> Atlas;
    FontSizes Sizes;
    float Scale = 0.0f;
    std::string Error;

    // `fontFile` at the sizes of ImGuiLayer::FontReferenceSizes for `scale` (Widget::ReferenceScale
    // of the screen); on failure Atlas is null and Error says why.
    static std::unique_ptr<InterfaceFonts> Bake(const std::filesystem::path& fontFile, float scale);
    // The sizes again for another scale, from the same file; false if the atlas could not be built.
    bool Rebuild(float scale);
    // Whether fonts baked for this scale serve a screen at `scale` as well as new ones would.
    bool Fits(float scale) const;
};

// Dear ImGui over SDL2 and OpenGL ES 3: the context, SDL's backend, the platform's
// InterfaceRenderer and the interface's fonts.
// ImGui's display is the drawable in pixels, not SDL's window points, so one ImGui unit is one
// screen pixel (what the widgets' rectangles are in) on every display density.
class ImGuiLayer {
public:
    // Reference pixels of the interface's type sizes: the buttons' labels, the labels, the
    // titles. Each is rasterised at the screen's scale, so a 40 px label is sharp on a phone
    // and on a monitor alike; other sizes are drawn from the next size up. Few sizes keep the
    // atlas small, and its upload is part of the first frame.
    static constexpr float FontReferenceSizes[] = {24.0f, 40.0f, 72.0f};

    ImGuiLayer(SDL_Window* window, SDL_GLContext context, std::filesystem::path fontFile);
    // Needs the GL context still current.
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // `prepared` fonts (baked ahead, perhaps on another thread) are used when they were made
    // for this screen's scale; otherwise the fonts are baked here. `glReady` is called once the
    // GL backend is set up and before the SDL one, which needs no GL: PrepareGl may start on
    // another thread from there.
    bool Initialize(std::string& error, std::unique_ptr<InterfaceFonts> prepared = nullptr,
                    const std::function<void()>& glReady = {});
    // The GL half of the start, which the first frame would otherwise do on the spot: ImGui's
    // program, buffers and font texture, and one draw of nothing through them, for which a
    // software rasteriser compiles the pipeline every later interface draw uses. It may run on
    // another thread while the context is current there and this one, meanwhile, neither draws
    // nor builds an interface frame (input events may come in). Needs Initialize to have
    // succeeded.
    void PrepareGl();
    // The folder where a desktop keeps the driver's binary of the interface's program between
    // starts (see LinkProgram; empty: it is linked from source every time; the page keeps
    // none). Before Initialize.
    void SetProgramCache(std::filesystem::path folder) { _programCache = std::move(folder); }
    // Whether the program came from that binary rather than from source.
    bool ProgramFromCache() const;
    void ProcessEvent(const SDL_Event& event);
    // Whether ImGui has been given an event since the last call: a frame built without the
    // events would leave them queued for a later one.
    bool TakeEvents()
    {
        const bool any = _eventsPending;
        _eventsPending = false;
        return any;
    }

    // A frame over a screen of `screen` pixels whose widgets are `scale` pixels per reference
    // pixel; the fonts are rebuilt when the scale moved (a resize, another monitor).
    void BeginFrame(Vector2Int screen, float scale);
    // Draws the frame into the bound framebuffer.
    void EndFrame();
    // EndFrame in two halves: the frame's draw data is made, and is then drawn (or not, when
    // it would show what is on screen already).
    void FinishFrame();
    void DrawFrame();

    const FontSizes& Fonts() const;

    // Opens the platform's text entry (a phone's keyboard) for a field at `area` (pixels,
    // ImGui's min and max corners), or closes it. Closed at start: keys are the game's.
    void SetTextEntry(bool on, ImVec4 area = {});

private:
    void DropWarmUp();

    SDL_Window* _window;
    SDL_GLContext _context;
    std::filesystem::path _fontFile;
    // ImGui's context shares this atlas, so it outlives the context.
    std::unique_ptr<InterfaceFonts> _fonts;
    // The system cursor last handed to SDL (ImGuiMouseCursor_None when hidden); ImGui's
    // cursors start from -1, so none is set yet.
    int _cursorSet = -2;
    bool _eventsPending = true;
    std::filesystem::path _programCache;
    // Made by Initialize; it goes before SDL's backend and the context.
    std::unique_ptr<InterfaceRenderer> _renderer;
    // PrepareGl's draw, made ahead: ImGui counts its allocations in its context, which
    // another thread must not do meanwhile.
    ImDrawList* _warmUpList = nullptr;
    ImDrawData _warmUp;
    bool _created = false;
    bool _sdlReady = false;
    bool _glReady = false;
};

// The interface step of the draw: the retained widgets over the scene, in one ImGui frame.
// It also opens and closes the platform's text entry (the phone's keyboard) as a text field
// starts and ends an edit.
class ImGuiInterfacePass final : public IFramePass {
public:
    ImGuiInterfacePass(ImGuiLayer& layer, const UiPass* uiPass);
    void Run() override;
    // Run in two halves: the interface's frame is built (it takes its input and moves its
    // widgets every frame), then drawn.
    void Build();
    void Draw();

    ImGuiWidgetDrawer& Drawer() { return _drawer; }
    // Whether the last Build made a new ImGui frame. When the widgets would draw just what
    // the last frame holds and ImGui has no events to take, that frame is kept: at rest the
    // interface costs a walk over its widgets, not ImGui's whole frame.
    bool Rebuilt() const { return _rebuilt; }

private:
    ImGuiLayer& _layer;
    ImGuiWidgetDrawer _drawer;
    std::uint64_t _builtKey = 0;
    bool _textEntry = false;
    bool _built = false;
    bool _rebuilt = false;
};

} // namespace Engine::Backends
