#include "app/tandrel/Window.h"

#include "app/tandrel/Presentation.h"
#include "app/tandrel/Startup.h"
#include "app/tandrel/SwipeDriver.h"
#include "model/Configuration.h"
#include "model/GameProbe.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "shell/Session.h"
#include "store/SqlitePreferenceStore.h"
#include "systems/InitializeSystem.h"

#include "engine/backends/DrawDemand.h"
#include "engine/backends/GlesRenderer.h"
#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/PauseWatch.h"
#include "engine/backends/RealClock.h"
#include "engine/backends/Screenshot.h"
#include "engine/backends/SdlAudio.h"
#include "engine/backends/SdlInput.h"
#include "engine/backends/SdlWindow.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

#include <GLES3/gl3.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/html5.h>
#endif
#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>
#if !defined(__EMSCRIPTEN__)
#include <future>
#endif

namespace Tandrel::App {
namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The interface and the labels are set in DejaVu Sans Bold: a copy in the assets wins (a
// designer's, or a package's), else the system's.
fs::path FindFont(const fs::path& assets)
{
    std::error_code ec;
    for (const fs::path& candidate :
         {assets / "fonts" / "DejaVuSans-Bold.ttf", fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")})
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    return assets / "fonts" / "DejaVuSans-Bold.ttf";
}

#if !defined(__EMSCRIPTEN__)
// The driver's binaries of the game's programs are a cache, not the player's data: they go in
// the desktop's folder for caches, and a start that finds none (or one the driver no longer
// takes) only links from source.
fs::path ProgramCacheFolder()
{
    const char* caches = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path folder = caches && *caches ? fs::path(caches) : home && *home ? fs::path(home) / ".cache" : fs::path();
    return folder.empty() ? folder : folder / "tandrel" / "programs";
}
#endif

#if defined(__EMSCRIPTEN__)
// One side of the page's safe-area insets in CSS pixels (0 left, 1 right, 2 top, 3 bottom), as
// the page's own Module.safeInsets reads its CSS env(safe-area-inset-*).
EM_JS(double, PageSafeInset, (int side), { return Module.safeInsets ? Module.safeInsets()[side] : 0; });
EM_JS(int, PageCanVibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });
EM_JS(void, PageVibrate, (int milliseconds), { navigator.vibrate(milliseconds); });

// The page's safe-area insets in drawable pixels: what a notch or a status bar may cover.
Engine::ScreenInsets PageSafeInsets()
{
    const double ratio = emscripten_get_device_pixel_ratio();
    auto side = [ratio](int index) { return static_cast<float>(PageSafeInset(index) * (ratio > 0.0 ? ratio : 1.0)); };
    return Engine::ScreenInsets{side(0), side(1), side(2), side(3)};
}
#endif

// Where the player's data lives when no --data-dir is given: the platform's per-user folder.
fs::path DefaultDataDirectory()
{
    char* path = SDL_GetPrefPath("Tandrel", "Tandrel");
    if (!path)
        return {};
    fs::path result(path);
    SDL_free(path);
    return result;
}

// A new screen shape needs the level's camera placed again, by the rule the level started
// with, or a wider window would cut the board off at its sides.
void FitLevelCamera()
{
    SceneData* sceneData = Service<SceneData>::Get();
    Configuration* configuration = Service<Configuration>::Get();
    Engine::Camera* camera = sceneData ? sceneData->Camera.Get() : nullptr;
    if (!camera || !configuration)
        return;
    camera->GetTransform().SetPosition(InitializeSystem::CalculateCameraPosition(
        *camera, sceneData->Size, configuration->CameraHeightMultiplier, configuration->CameraOffset));
}

// One line on standard output with the screen position of every cell's top face, so a test
// driving the window with real pointer events knows where to look; false while the level
// does not take swipes yet.
bool ReportCells(Engine::Runtime& runtime)
{
    if (!GameProbe::LevelTakesSwipes())
        return false;
    const Engine::Vector2Int screen = runtime.GetPlatform().ScreenSize;
    nlohmann::json cells = nlohmann::json::array();
    for (const GameProbe::CellOnScreen& cell : GameProbe::CellsOnScreen(screen))
        cells.push_back({{"cell", {cell.Cell.x, cell.Cell.y}}, {"screen", {cell.Screen.x, cell.Screen.y}}});
    nlohmann::json line;
    line["scene"] = runtime.ActiveSceneName();
    line["screen"] = {screen.x, screen.y};
    line["cells"] = cells;
    std::cout << line.dump() << std::endl;
    return true;
}

// The scripted drags of --swipes take the pointer's place; keys, closing the window and the
// interface still come from SDL, and the script's back key presses join the keyboard's.
class ScriptedPointer final : public Engine::IInputSource {
public:
    ScriptedPointer(Engine::IInputSource& window, Engine::InjectedInput& script) : _window(window), _script(script) {}
    Engine::PointerSample Poll() override
    {
        Engine::PointerSample sample = _window.Poll();
        const Engine::PointerSample scripted = _script.Poll();
        sample.Position = scripted.Position;
        sample.Held = scripted.Held;
        sample.BackKey = sample.BackKey || scripted.BackKey;
        return sample;
    }
    bool QuitRequested() override { return _window.QuitRequested(); }

private:
    Engine::IInputSource& _window;
    Engine::InjectedInput& _script;
};

// Step 9 of the frame: the scene, then the interface over it, into the whole window. Until the
// scene renderer is ready (it starts once the first frame is on screen) the scene is only the
// clear colour, which is all the boot scene, with no camera, has to show anyway.
// Drawn on demand: the interface's frame is built whenever its widgets or ImGui's input
// change, and a frame that would look like the one on screen is neither drawn nor presented.
class WindowDrawPass final : public Engine::IFramePass {
public:
    WindowDrawPass(Engine::Backends::SdlWindow& window, Engine::Backends::ImGuiInterfacePass& interface)
        : _window(window), _interface(interface), _started(Clock::now())
    {
    }
    void SetRenderer(Engine::Backends::GlesRenderer* renderer)
    {
        _renderer = renderer;
        _demand.Force();
    }
    // The next frame is drawn whatever it shows.
    void Force() { _demand.Force(); }
    // Whether the last frame drew, and so has something to present.
    bool Drawn() const { return _drawn; }
    void Run() override
    {
        _interface.Build();
        _drawn = NeedsDrawing();
        if (_drawn)
            Draw();
    }

private:
    bool NeedsDrawing()
    {
        Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
        const Engine::Backends::SceneLook scene = _renderer && runtime
            ? Engine::Backends::LookOf(*runtime, _window.DrawableSize())
            : Engine::Backends::SceneLook{};
        const double now = std::chrono::duration<double>(Clock::now() - _started).count();
        // A kept interface frame looks as it did: its vertices need no second reading.
        if (_interface.Rebuilt())
            _interfaceLook = Engine::Backends::LookOf(ImGui::GetDrawData());
        return _demand.Decide(scene, _interfaceLook, now);
    }

    void Draw()
    {
        const Engine::Vector2Int size = _window.DrawableSize();
        Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
        if (_renderer && runtime) {
            _renderer->Render(*runtime, size.x, size.y);
        } else {
            const Engine::Color clear = Engine::Backends::FallbackClearColor;
            glViewport(0, 0, size.x, size.y);
            glClearColor(clear.r, clear.g, clear.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        _interface.Draw();
    }

    Engine::Backends::SdlWindow& _window;
    Engine::Backends::ImGuiInterfacePass& _interface;
    Engine::Backends::GlesRenderer* _renderer = nullptr;
    Engine::Backends::DrawDemand _demand;
    std::uint64_t _interfaceLook = 0;
    Clock::time_point _started;
    bool _drawn = false;
};

// The draw of a frame, once the GL work started beside the frame's other steps is done: the
// first frame's game work and the interface's GL start-up run at the same time.
class DrawAfter final : public Engine::IFramePass {
public:
    DrawAfter(Engine::IFramePass& pass, std::function<void()> wait) : _pass(pass), _wait(std::move(wait)) {}
    void Run() override
    {
        _wait();
        _pass.Run();
    }

private:
    Engine::IFramePass& _pass;
    std::function<void()> _wait;
};

void WriteFrameTimes(const std::string& file, const std::vector<double>& times)
{
    std::ofstream out(file);
    for (double ms : times)
        out << fmt::format("{:.3f}\n", ms);
    if (!out)
        Engine::Log::Error(fmt::format("Frame times could not be written to {}", file));
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
} // namespace

namespace {
// The whole game in a window, as a thing with a beginning, a frame and an end: the desktop
// loops over Frame, a browser calls it once per animation frame.
class WindowGame {
public:
    // 0 once the game is running; otherwise the exit code, with the reason printed.
    int Start(const Options& options, const char* argv0, Clock::time_point started);
    // One frame; false once the game has ended (the window closed, the frames ran out, or the
    // late start of the renderer failed).
    bool Frame();
    // When the next frame should start, on a loop that paces itself.
    Clock::time_point NextStart();
    // Tears everything down in order and gives the exit code.
    int Finish();

private:
    int Fail(int code, const std::string& message);
    // The interface's GL start-up (ImGui's program, its font texture, the pipeline its draws
    // compile in a software rasteriser) on a thread of its own with the context, while this
    // thread starts the session and runs the first frame up to its draw; TakeBackGl waits for
    // it and makes the context current here again. A page has no threads: there it runs in turn.
    void PrepareGlAside();
    void TakeBackGl();

    Options _options;
    Clock::time_point _started;
    std::string _error;
    std::unique_ptr<Engine::Backends::SdlWindow> _window;
    std::unique_ptr<Engine::Backends::GlesRenderer> _renderer;
    std::unique_ptr<Engine::Backends::SdlMixerOutput> _audio;
    // The sound device opens on a thread of its own once the first frame is up: finding that
    // there is none can take a tenth of a second, which the level's start must not wait for.
    struct OpenedAudio {
        std::unique_ptr<Engine::Backends::SdlMixerOutput> Output;
        std::string Error;
        std::string Warning;
    };
#if !defined(__EMSCRIPTEN__)
    std::future<OpenedAudio> _audioOpening;
#endif
    void InstallAudio(OpenedAudio opened);
    std::unique_ptr<Engine::Backends::ImGuiLayer> _layer;
    std::unique_ptr<Engine::Backends::SdlInputSource> _sdlInput;
    Engine::InjectedInput _script;
    std::unique_ptr<ScriptedPointer> _scripted;
    // Made with the game, so the errors of the window's own start count too; it goes before
    // the interface, the renderer and the window (Finish stops it earlier still).
    Session _session;
    Engine::Runtime* _runtime = nullptr;
    std::unique_ptr<Engine::Backends::ImGuiInterfacePass> _interface;
    std::unique_ptr<WindowDrawPass> _drawPass;
    std::unique_ptr<DrawAfter> _drawAfterGl;
#if !defined(__EMSCRIPTEN__)
    // Whether the thread got the context and did the work.
    std::future<bool> _glPreparing;
#endif
    std::unique_ptr<SwipeDriver> _driver;
    // Goes before the session's store, which it flushes.
    std::unique_ptr<Engine::Backends::PauseWatch> _pauseWatch;
    Engine::Backends::FramePacer _pacer;
    Clock::time_point _frameEnd;
    std::vector<double> _frameTimes;
    Engine::Backends::RestRelease _rest;
    std::vector<double> _releaseTimes; // ms each give-back at rest took
    int _pacedAt = -1;
    int _presented = 0;
    bool _cellsReported = false;
    // The window's background went up before the game's first frame.
    bool _firstFrameShown = false;
    // Frames run back to back until the level takes swipes, for at most this many.
    static constexpr int UnpacedStartFrames = 30;
    bool _startDone = false;
    int _frames = 0;
    int _exitCode = 0;
};

int WindowGame::Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "tandrel: %s\n", message.c_str());
    return code;
}

void WindowGame::PrepareGlAside()
{
#if defined(__EMSCRIPTEN__)
    _layer->PrepareGl();
#else
    SDL_Window* window = _window->Handle();
    SDL_GLContext context = _window->Context();
    Engine::Backends::ImGuiLayer* layer = _layer.get();
    SDL_GL_MakeCurrent(window, nullptr);
    _glPreparing = std::async(std::launch::async, [window, context, layer] {
        if (SDL_GL_MakeCurrent(window, context) != 0)
            return false;
        layer->PrepareGl();
        SDL_GL_MakeCurrent(window, nullptr);
        return true;
    });
#endif
}

void WindowGame::TakeBackGl()
{
#if !defined(__EMSCRIPTEN__)
    if (!_glPreparing.valid())
        return;
    const bool prepared = _glPreparing.get();
    if (SDL_GL_MakeCurrent(_window->Handle(), _window->Context()) != 0)
        Engine::Log::Error(fmt::format("The OpenGL ES context cannot be made current again: {}", SDL_GetError()));
    // A driver may refuse the context to a second thread; the interface would then have no
    // GL objects and never show. It starts here instead, a few milliseconds later.
    if (!prepared) {
        Engine::Log::Warning("The interface's GL start-up could not run beside the game's; it runs in turn");
        _layer->PrepareGl();
    }
#endif
}

int WindowGame::Start(const Options& options, const char* argv0, Clock::time_point started)
{
    _options = options;
    _started = started;
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return Fail(1, fmt::format("SDL did not start: {}", SDL_GetError()));
    Engine::Backends::WindowSettings settings;
    settings.Width = options.WindowWidth;
    settings.Height = options.WindowHeight;
#if defined(__EMSCRIPTEN__)
    // The page lays its canvas out; the window is as large, in CSS pixels, and follows it when
    // the page is resized or turned.
    settings.Width = EM_ASM_INT({ return Math.round(Module.canvas.getBoundingClientRect().width); });
    settings.Height = EM_ASM_INT({ return Math.round(Module.canvas.getBoundingClientRect().height); });
#endif
    HostParts parts = CommandLineParts(options, argv0);
    const fs::path font = FindFont(parts.AssetsDirectory);
    // The interface's glyphs are rasterised while the window and its GL context open, which
    // takes the system many times longer; the page has no thread to spare and bakes them in
    // turn. They are made for the window's asked-for size: a drawable of another scale (a
    // dense display) has them baked again.
    const float expectedScale = Engine::Widget::ReferenceScale({settings.Width, settings.Height});
#if defined(__EMSCRIPTEN__)
    std::unique_ptr<Engine::Backends::InterfaceFonts> fonts = Engine::Backends::InterfaceFonts::Bake(font, expectedScale);
#else
    std::future<std::unique_ptr<Engine::Backends::InterfaceFonts>> fontsBaking = std::async(
        std::launch::async, [font, expectedScale] { return Engine::Backends::InterfaceFonts::Bake(font, expectedScale); });
#endif
    _window = Engine::Backends::SdlWindow::Open(settings, _error);
    if (!_window)
        return Fail(1, _error);
    const Engine::Backends::DisplayFacts display = _window->ReadDisplay();
    const Engine::Vector2Int drawable = _window->DrawableSize();
    Engine::Log::Info(fmt::format("Window {}x{} pixels; display refresh rate {} Hz, {} dpi, vsync {}; GL {}", drawable.x,
                                  drawable.y, display.RefreshRate, display.Dpi, _window->Vsync() ? "on" : "off",
                                  reinterpret_cast<const char*>(glGetString(GL_VERSION))));

#if !defined(__EMSCRIPTEN__)
    // The window shows the game's background at once, as a phone's launch screen does: the
    // interface's fonts, the store and the boot scene take many times longer than a clear,
    // and a window left unpainted meanwhile shows whatever was under it. A page's canvas is
    // shown only when the browser gets control back, so there the first game frame is the
    // first one seen.
    {
        const Engine::Color clear = Engine::Backends::FallbackClearColor;
        glViewport(0, 0, drawable.x, drawable.y);
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _window->Swap();
        ++_presented;
        _firstFrameShown = true;
        Engine::Log::Info(fmt::format("First frame drawn after {:.0f} ms", MillisecondsBetween(_started, Clock::now())));
    }
#endif
    // What the first frame (the boot scene under the loading overlay) does not need, the scene
    // renderer and the sound device, starts once that frame is on screen: the player sees the
    // game a good deal sooner, and the overlay hides the wait.
    _renderer = std::make_unique<Engine::Backends::GlesRenderer>(font, SceneContent());
    _layer = std::make_unique<Engine::Backends::ImGuiLayer>(_window->Handle(), _window->Context(), font);
#if !defined(__EMSCRIPTEN__)
    _renderer->SetProgramCache(ProgramCacheFolder());
    _layer->SetProgramCache(ProgramCacheFolder());
    // ImGui's context may exist only once the bake is done.
    std::unique_ptr<Engine::Backends::InterfaceFonts> fonts = fontsBaking.get();
#endif
    // The GL half of the interface's start goes aside as soon as it can.
    if (!_layer->Initialize(_error, std::move(fonts), [this] { PrepareGlAside(); })) {
        TakeBackGl();
        return Fail(1, fmt::format("the interface did not start: {}", _error));
    }

    _sdlInput = std::make_unique<Engine::Backends::SdlInputSource>(_window->Handle());
    _scripted = std::make_unique<ScriptedPointer>(*_sdlInput, _script);
    Engine::Backends::ImGuiLayer* layerForEvents = _layer.get();
    _sdlInput->AddObserver([layerForEvents](const SDL_Event& event) { layerForEvents->ProcessEvent(event); });
    _interface = std::make_unique<Engine::Backends::ImGuiInterfacePass>(*_layer, &_session.Interface());
    _interface->Drawer().SetIcons(&Icons());
    _drawPass = std::make_unique<WindowDrawPass>(*_window, *_interface);
    _drawAfterGl = std::make_unique<DrawAfter>(*_drawPass, [this] { TakeBackGl(); });

    parts.DataDirectory = options.DataDirectory.empty() ? DefaultDataDirectory() : fs::path(options.DataDirectory);
    if (parts.DataDirectory.empty())
        Engine::Log::Warning("No folder for the player's data; progress lasts until the window closes");
    parts.Clock = std::make_unique<Engine::Backends::RealClock>();
    parts.Input = options.Swipes.empty() ? static_cast<Engine::IInputSource*>(_sdlInput.get()) : _scripted.get();
#if defined(__EMSCRIPTEN__)
    // A CSS pixel is a 96th of an inch by definition; the drawable has devicePixelRatio of them
    // to each CSS pixel, and the swipe threshold is worked out in drawable pixels.
    const double pixelRatio = emscripten_get_device_pixel_ratio();
    parts.Facts.Dpi = options.Dpi.value_or(static_cast<float>(96.0 * (pixelRatio > 0.0 ? pixelRatio : 1.0)));
    // Every committed write is copied to the browser's lasting storage (the page runs one
    // copy at a time).
    Engine::SqlitePreferenceStore::SetCommitListener([] { EM_ASM({ Module.tandrelFlush(); }); });
    // A page cannot close its tab: a game that stopped would leave its last frame frozen there.
    parts.CanClose = false;
    parts.Facts.SafeInsets = PageSafeInsets();
    // The browser's vibration where it has one (Android's Chrome does, iOS's Safari does not).
    if (PageCanVibrate())
        parts.Facts.Vibrate = [](int milliseconds) { PageVibrate(milliseconds); };
#else
    parts.Facts.Dpi = options.Dpi.value_or(display.Dpi);
#endif
    parts.Facts.RefreshRate = display.RefreshRate;
    parts.Facts.ScreenSize = drawable;
    parts.DrawPass = _drawAfterGl.get();
    try {
        _session.Start(std::move(parts));
    } catch (const std::exception& e) {
        TakeBackGl();
        return Fail(2, e.what());
    }
    _runtime = &_session.Runtime();

    Engine::Backends::SdlWindow* windowForEvents = _window.get();
    Engine::Runtime* runtimeForEvents = _runtime;
    _sdlInput->AddObserver([windowForEvents, runtimeForEvents](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            runtimeForEvents->GetPlatform().ScreenSize = windowForEvents->DrawableSize();
#if defined(__EMSCRIPTEN__)
            // Turning a phone moves its notch to another edge.
            runtimeForEvents->GetPlatform().SafeInsets = PageSafeInsets();
#endif
            FitLevelCamera();
        }
    });

    // What the window shows may be gone (uncovered, resized, brought back): draw it again.
    WindowDrawPass* drawPassForEvents = _drawPass.get();
    _sdlInput->AddObserver([drawPassForEvents](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED))
            drawPassForEvents->Force();
    });

    // An app sent to the background may be stopped without another word: what the player did
    // is made lasting then rather than up to a second later. The store's flusher does the
    // work, so the event's thread, which may be the system's, only asks.
    Engine::IPreferenceStore* store = &_runtime->Preferences();
    _pauseWatch = std::make_unique<Engine::Backends::PauseWatch>([store] { store->Flush(); });

    const Engine::Vector2 centre{static_cast<float>(drawable.x) * 0.5f, static_cast<float>(drawable.y) * 0.5f};
    _driver = std::make_unique<SwipeDriver>(options.Swipes, _script, centre);
    return 0;
}

bool WindowGame::Frame()
{
    if (_runtime->QuitRequested() || (_options.FramesGiven && _frames >= _options.Frames))
        return false;
    const Clock::time_point frameStart = Clock::now();
    if (!_options.Swipes.empty())
        _driver->BeforeFrame();
    // After a tap the pointer stays on the button just tapped: hover is for a mouse only.
    _interface->Drawer().SetShowHover(!_sdlInput->Touching());
    const bool screenshotFrame = !_options.Screenshot.empty() && _frames + 1 == _options.Frames;
    if (screenshotFrame)
        _drawPass->Force();
    _runtime->RunFrame();
    if (!_options.Swipes.empty())
        _driver->AfterFrame();
    ++_frames;
    if (!_options.Screenshot.empty() && _frames == _options.Frames) {
        const Engine::Vector2Int size = _window->DrawableSize();
        if (Engine::Backends::SaveFramebufferPng(_options.Screenshot, size.x, size.y, _error))
            Engine::Log::Info(fmt::format("Screenshot of frame {} written to {}", _frames, _options.Screenshot));
        else {
            std::fprintf(stderr, "tandrel: the screenshot failed: %s\n", _error.c_str());
            _exitCode = 1;
        }
    }
    const bool presented = _drawPass->Drawn();
    if (presented) {
        _window->Swap();
        ++_presented;
    }
    _frameEnd = Clock::now();
#if !defined(__EMSCRIPTEN__)
    // What the last frames left behind goes back once the scene has rested a while.
    if (_rest.Due(presented, MillisecondsBetween(_started, _frameEnd) / 1000.0)) {
        _renderer->ReleaseFrameMemory();
        Engine::Backends::TrimHeap();
        const Clock::time_point released = Clock::now();
        _releaseTimes.push_back(MillisecondsBetween(_frameEnd, released));
        _frameEnd = released;
    }
    if (_audioOpening.valid() && _audioOpening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        InstallAudio(_audioOpening.get());
#endif
    if (_frames == 1) {
        Engine::Log::Info(fmt::format("{} drawn after {:.0f} ms", _firstFrameShown ? "First game frame" : "First frame",
                                      MillisecondsBetween(_started, _frameEnd)));
        if (!_renderer->Initialize(_error)) {
            _exitCode = 1;
            std::fprintf(stderr, "tandrel: the scene renderer did not start: %s\n", _error.c_str());
            return false;
        }
        _drawPass->SetRenderer(_renderer.get());
#if defined(__EMSCRIPTEN__)
        // A page has no threads to spare, and its device opens at once.
        OpenedAudio opened;
        opened.Output = Engine::Backends::SdlMixerOutput::Open(opened.Error, opened.Warning);
        InstallAudio(std::move(opened));
#else
        _audioOpening = std::async(std::launch::async, [] {
            OpenedAudio opened;
            opened.Output = Engine::Backends::SdlMixerOutput::Open(opened.Error, opened.Warning);
            return opened;
        });
#endif
    }
    if (!_options.FrameTimes.empty() && presented)
        _frameTimes.push_back(MillisecondsBetween(frameStart, _frameEnd));
    if (_options.ReportCells && !_cellsReported)
        _cellsReported = ReportCells(*_runtime);
    return true;
}

void WindowGame::InstallAudio(OpenedAudio opened)
{
    if (!opened.Warning.empty())
        Engine::Log::Warning(opened.Warning);
    _audio = std::move(opened.Output);
    if (_audio)
        Engine::Audio::SetOutput(_audio.get()); // it takes the volume already set
    else
        Engine::Log::Warning(opened.Error);
}

Clock::time_point WindowGame::NextStart()
{
    // The start's few frames (the boot scene, the level's load, its first look) follow one
    // another at once: held to the frame rate they would spend longer waiting for their turn
    // than working. Once the level takes swipes, or if it never comes to, the pace holds.
    if (!_startDone && _frames < UnpacedStartFrames) {
        if (!GameProbe::LevelTakesSwipes())
            return _frameEnd;
        _startDone = true;
    }
    const Engine::Platform& platform = _runtime->GetPlatform();
    int rate = Engine::Backends::PacedFrameRate(platform.TargetFrameRate, platform.RefreshRate, _window->Vsync());
    if (rate != _pacedAt) {
        Engine::Log::Info(rate > 0 ? fmt::format("Pacing frames at {} fps", rate) : std::string("Frames paced by vsync"));
        _pacedAt = rate;
    }
    // A frame that presented nothing had no swap to wait on: the loop holds the rate itself.
    if (rate == 0 && !_drawPass->Drawn())
        rate = Engine::Backends::PacedFrameRate(platform.TargetFrameRate, platform.RefreshRate, false);
    return _pacer.NextStart(_frameEnd, rate);
}

int WindowGame::Finish()
{
    TakeBackGl();
    Engine::Log::Info(fmt::format("Presented {} of {} frames", _presented, _frames));
#if !defined(__EMSCRIPTEN__)
    // The sound device may still be opening; SDL must not go while it does.
    if (_audioOpening.valid())
        InstallAudio(_audioOpening.get());
#endif
    if (!_options.FrameTimes.empty()) {
        WriteFrameTimes(_options.FrameTimes, _frameTimes);
        Engine::Log::Info(
            fmt::format("Median frame time {:.2f} ms over {} frames", Median(_frameTimes), _frameTimes.size()));
    }
    if (!_releaseTimes.empty())
        Engine::Log::Info(fmt::format("Memory given back at rest {} time(s), median {:.2f} ms, worst {:.2f} ms",
                                      _releaseTimes.size(), Median(_releaseTimes),
                                      *std::max_element(_releaseTimes.begin(), _releaseTimes.end())));
    // The scene goes while GL and the mixer are still there; then the interface and the renderer,
    // whose GL objects need their context; the window and its context last.
    _pauseWatch.reset();
    _session.Stop();
    _runtime = nullptr;
    Engine::Audio::SetOutput(nullptr);
    _audio.reset();
    _interface.reset();
    _layer.reset();
    _renderer.reset();
    _window.reset();
    if (_exitCode != 0)
        return _exitCode;
    return _session.ExitCode();
}

#if defined(__EMSCRIPTEN__)
void BrowserFrame(void* game) { static_cast<WindowGame*>(game)->Frame(); }
#endif
} // namespace

int RunWindow(const Options& options, const char* argv0, Clock::time_point started)
{
#if defined(__EMSCRIPTEN__)
    // The page lives as long as its tab: the game is never torn down, and the browser calls
    // one frame per animation frame.
    auto* game = new WindowGame();
    if (int code = game->Start(options, argv0, started); code != 0)
        return code;
    emscripten_set_main_loop_arg(&BrowserFrame, game, 0, false);
    return 0;
#else
    // SDL goes last, whichever way the run ends: the game is gone by then.
    struct SdlQuitAtEnd {
        SdlQuitAtEnd() = default;
        SdlQuitAtEnd(const SdlQuitAtEnd&) = delete;
        SdlQuitAtEnd& operator=(const SdlQuitAtEnd&) = delete;
        ~SdlQuitAtEnd() { SDL_Quit(); }
    } sdlQuitAtEnd;
    WindowGame game;
    if (int code = game.Start(options, argv0, started); code != 0)
        return code;
    while (game.Frame()) {
        const Clock::time_point next = game.NextStart();
        if (next > Clock::now())
            std::this_thread::sleep_until(next);
    }
    return game.Finish();
#endif
}

} // namespace Tandrel::App
