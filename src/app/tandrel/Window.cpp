#include "app/tandrel/Window.h"

#include "app/tandrel/Presentation.h"
#include "app/tandrel/Startup.h"
#include "app/tandrel/SwipeDriver.h"
#include "app/tandrel/WindowHost.h"
#include "model/Configuration.h"
#include "model/GameProbe.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "shell/Session.h"
#include "systems/InitializeSystem.h"

#include "engine/backends/DrawDemand.h"
#include "engine/backends/GlesRenderer.h"
#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/PauseWatch.h"
#include "engine/backends/RealClock.h"
#include "engine/backends/ScenePicture.h"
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
#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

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
// A frame where only the interface moved (a pulsing button on a lost board) shows the picture
// of the scene kept from its last full draw and draws the interface over it.
class WindowDrawPass final : public Engine::IFramePass {
public:
    WindowDrawPass(Engine::Backends::SdlWindow& window, Engine::Backends::ImGuiInterfacePass& interface)
        : _window(window), _interface(interface), _started(Clock::now())
    {
    }
    void SetRenderer(Engine::Backends::GlesRenderer* renderer)
    {
        _renderer = renderer;
        _picture.Drop();
        _demand.Force();
    }
    // The next frame is drawn whatever it shows.
    void Force() { _demand.Force(); }
    // At rest nothing moves over the kept picture: its memory goes back until a pulse wants it.
    void ReleasePicture() { _picture.Release(); }
    // Every frame drawn over the kept picture is drawn again in full and the two read back and
    // compared: slow, for tests.
    void CheckOverPicture(bool check) { _check = check; }
    // Whether the last frame drew, and so has something to present.
    bool Drawn() const { return _drawn; }
    int OverPicture() const { return _overPicture; }
    int Differed() const { return _differed; }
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
        Engine::Backends::LookHash picture;
        picture.Value(scene.Still);
        picture.Value(scene.Idle);
        _sceneLook = picture.Get();
        const double now = std::chrono::duration<double>(Clock::now() - _started).count();
        // A kept interface frame looks as it did: its vertices need no second reading.
        if (_interface.Rebuilt())
            _interfaceLook = {Engine::Backends::LookOf(ImGui::GetDrawData()), _interface.Drawer().StillKey(),
                              _interface.Drawer().IdleKey()};
        return _demand.Decide(scene, _interfaceLook, now);
    }

    void Draw()
    {
        const Engine::Vector2Int size = _window.DrawableSize();
        Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
        if (_renderer && runtime) {
            if (_demand.SceneAsShown() && _picture.Holds(_sceneLook, size)) {
                _picture.Show();
                _interface.Draw();
                ++_overPicture;
                if (_check)
                    CompareWithFullDraw(*runtime, size);
                return;
            }
            _renderer->Render(*runtime, size.x, size.y);
            // The scene did not move since the frame before, the interface did: it may go on
            // doing so (a pulse), over this picture.
            if (_demand.SceneAsShown())
                _picture.Keep(_sceneLook, size);
        } else {
            const Engine::Color clear = Engine::Backends::FallbackClearColor;
            glViewport(0, 0, size.x, size.y);
            glClearColor(clear.r, clear.g, clear.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        _interface.Draw();
    }

    void CompareWithFullDraw(Engine::Runtime& runtime, Engine::Vector2Int size)
    {
        const auto read = [size] {
            std::vector<unsigned char> pixels(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        const std::vector<unsigned char> over = read();
        _renderer->Render(runtime, size.x, size.y);
        _interface.Draw();
        if (read() != over)
            ++_differed;
    }

    Engine::Backends::SdlWindow& _window;
    Engine::Backends::ImGuiInterfacePass& _interface;
    Engine::Backends::GlesRenderer* _renderer = nullptr;
    Engine::Backends::DrawDemand _demand;
    Engine::Backends::InterfaceLook _interfaceLook;
    Engine::Backends::ScenePicture _picture;
    std::uint64_t _sceneLook = 0;
    Clock::time_point _started;
    bool _drawn = false;
    bool _check = false;
    int _overPicture = 0;
    int _differed = 0;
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
// The whole game in a window, as a thing with a beginning, a frame and an end: its host
// drives the frames (a desktop loops over them, a browser calls one per animation frame).
class WindowGame final : public HostedGame {
public:
    // `started` is when the process began, for the time-to-first-frame lines.
    WindowGame(const Options& options, const char* argv0, Clock::time_point started)
        : _options(options), _argv0(argv0), _started(started)
    {
    }
    StartStep StartNext() override;
    // False once the game has ended (the window closed, the frames ran out, or the late start
    // of the renderer failed).
    bool Frame() override;
    Clock::time_point NextStart() override;
    int Finish() override;

private:
    int Fail(int code, const std::string& message);

    // The steps of the start, in their order.
    Engine::Backends::WindowSettings WindowSize() const;
    bool OpenWindow(const Engine::Backends::WindowSettings& settings);
    void ShowBackground();
    bool StartRenderers(const fs::path& font);
    void StartInput();
    void StartDrawing();
    bool StartSession(HostParts parts);
    void WatchWindow();
    void StartSwipes();

    // The steps of Frame after the game's own.
    void SaveScreenshot();
    bool Present();
    void GiveBackAtRest(bool presented);
    bool StartLateParts();
    bool StartSceneRenderer();
    void StartAudio();
    void InstallAudio(OpenedAudio opened);

    Options _options;
    std::string _argv0;
    // The start's next step, and what its first step works out for the later ones.
    int _startStep = 0;
    bool _rendererStarted = false;
    Engine::Backends::WindowSettings _startSettings;
    HostParts _startParts;
    fs::path _font;
    Clock::time_point _started;
    std::string _error;
    std::unique_ptr<Engine::Backends::SdlWindow> _window;
    // What the display said as the window opened, and the drawable's size then.
    Engine::Backends::DisplayFacts _display;
    Engine::Vector2Int _openedSize;
    std::unique_ptr<Engine::Backends::GlesRenderer> _renderer;
    std::unique_ptr<Engine::Backends::SdlMixerOutput> _audio;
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
    // Last, so it goes first: what it may still be doing aside (the interface's GL start-up,
    // the sound device's opening) uses the window, the layer and SDL.
    std::unique_ptr<WindowHost> _host = WindowHost::Make();
};

int WindowGame::Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "tandrel: %s\n", message.c_str());
    return code;
}

HostedGame::StartStep WindowGame::StartNext()
{
    const auto more = [] { return StartStep{true, 0}; };
    const auto fail = [this](int code, const std::string& message) { return StartStep{false, Fail(code, message)}; };
    switch (_startStep++) {
    case 0:
        if (SDL_Init(SDL_INIT_EVENTS) != 0)
            return fail(1, fmt::format("SDL did not start: {}", SDL_GetError()));
        _startSettings = WindowSize();
        _startParts = CommandLineParts(_options, _argv0.c_str());
        _font = FindFont(_startParts.AssetsDirectory);
        _host->KeepCachesWithinRoom();
        return more();
    case 1:
        // The interface's glyphs are rasterised while the window and its GL context open, which
        // takes the system many times longer, where the platform has a thread to spare. They
        // are made for the window's asked-for size: a drawable of another scale (a dense
        // display) has them baked again.
        _host->BakeFonts(_font, Engine::Widget::ReferenceScale({_startSettings.Width, _startSettings.Height}));
        return more();
    case 2:
        if (!OpenWindow(_startSettings))
            return fail(1, _error);
        if (_host->ShowsBackgroundAtOnce())
            ShowBackground();
        return more();
    case 3:
        if (!StartRenderers(_font))
            return fail(1, fmt::format("the interface did not start: {}", _error));
        StartInput();
        StartDrawing();
        return more();
    case 4:
        // The player's store on its own: opening its file is a good share of the start.
        _startParts.DataDirectory =
            _options.DataDirectory.empty() ? DefaultDataDirectory() : fs::path(_options.DataDirectory);
        // The platform's parts first: they include the store's commit listener (a page copies
        // each commit to IndexedDB), which a new store's first commit must find.
        _host->AddPlatform(_startParts, _options, _display);
        try {
            _startParts.Store = Session::OpenStore(_startParts.DataDirectory);
        } catch (const Engine::FolderInUse& e) {
            return fail(2, e.what());
        }
        return more();
    case 5:
        if (!StartSession(std::move(_startParts)))
            return fail(2, _error);
        WatchWindow();
        StartSwipes();
        // Where the first frame is the first thing seen anyway (a page), nothing is won by
        // drawing it before the scene renderer starts: the renderer takes a step of its own
        // rather than lengthening that frame.
        return _host->ShowsBackgroundAtOnce() ? StartStep{false, 0} : more();
    default:
        if (!StartSceneRenderer())
            return StartStep{false, _exitCode};
        return StartStep{false, 0};
    }
}

Engine::Backends::WindowSettings WindowGame::WindowSize() const
{
    Engine::Backends::WindowSettings settings;
    settings.Width = _options.WindowWidth;
    settings.Height = _options.WindowHeight;
    _host->SizeWindow(settings);
    return settings;
}

bool WindowGame::OpenWindow(const Engine::Backends::WindowSettings& settings)
{
    _window = Engine::Backends::SdlWindow::Open(settings, _error);
    if (!_window)
        return false;
    _display = _window->ReadDisplay();
    _openedSize = _window->DrawableSize();
    Engine::Log::Info(fmt::format("Window {}x{} pixels; display refresh rate {} Hz, {} dpi, vsync {}; GL {}",
                                  _openedSize.x, _openedSize.y, _display.RefreshRate, _display.Dpi,
                                  _window->Vsync() ? "on" : "off",
                                  reinterpret_cast<const char*>(glGetString(GL_VERSION))));
    return true;
}

// The game's background at once, as a phone's launch screen does: the interface's fonts, the
// store and the boot scene take many times longer than a clear.
void WindowGame::ShowBackground()
{
    const Engine::Color clear = Engine::Backends::FallbackClearColor;
    glViewport(0, 0, _openedSize.x, _openedSize.y);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _window->Swap();
    ++_presented;
    _firstFrameShown = true;
    Engine::Log::Info(fmt::format("First frame drawn after {:.0f} ms", MillisecondsBetween(_started, Clock::now())));
}

bool WindowGame::StartRenderers(const fs::path& font)
{
    // What the first frame (the boot scene under the loading overlay) does not need, the scene
    // renderer and the sound device, starts once that frame is on screen: the player sees the
    // game a good deal sooner, and the overlay hides the wait. (A page, whose first frame is
    // seen only once the browser has control back, starts the renderer in a step of its own.)
    _renderer = std::make_unique<Engine::Backends::GlesRenderer>(font, SceneContent());
    _layer = std::make_unique<Engine::Backends::ImGuiLayer>(_window->Handle(), _window->Context(), font);
    _renderer->SetProgramCache(_host->ProgramCacheFolder());
    _layer->SetProgramCache(_host->ProgramCacheFolder());
    // ImGui's context may exist only once the bake is done.
    std::unique_ptr<Engine::Backends::InterfaceFonts> fonts = _host->TakeFonts();
    // The GL half of the interface's start goes aside as soon as it can.
    if (!_layer->Initialize(_error, std::move(fonts), [this] { _host->PrepareGlAside(*_window, *_layer); })) {
        _host->TakeBackGl();
        return false;
    }
    return true;
}

void WindowGame::StartInput()
{
    _sdlInput = std::make_unique<Engine::Backends::SdlInputSource>(_window->Handle());
    _scripted = std::make_unique<ScriptedPointer>(*_sdlInput, _script);
    Engine::Backends::ImGuiLayer* layerForEvents = _layer.get();
    _sdlInput->AddObserver([layerForEvents](const SDL_Event& event) { layerForEvents->ProcessEvent(event); });
}

void WindowGame::StartDrawing()
{
    _interface = std::make_unique<Engine::Backends::ImGuiInterfacePass>(*_layer, &_session.Interface());
    _interface->Drawer().SetIcons(&Icons());
    _drawPass = std::make_unique<WindowDrawPass>(*_window, *_interface);
    _drawPass->CheckOverPicture(_options.CheckOverPicture);
    _drawAfterGl = std::make_unique<DrawAfter>(*_drawPass, [this] { _host->TakeBackGl(); });
}

bool WindowGame::StartSession(HostParts parts)
{
    if (parts.DataDirectory.empty())
        Engine::Log::Warning("No folder for the player's data; progress lasts until the window closes");
    parts.Clock = std::make_unique<Engine::Backends::RealClock>();
    parts.Input = _options.Swipes.empty() ? static_cast<Engine::IInputSource*>(_sdlInput.get()) : _scripted.get();
    parts.Facts.RefreshRate = _display.RefreshRate;
    parts.Facts.ScreenSize = _openedSize;
    parts.DrawPass = _drawAfterGl.get();
    try {
        _session.Start(std::move(parts));
    } catch (const std::exception& e) {
        _host->TakeBackGl();
        _error = e.what();
        return false;
    }
    _runtime = &_session.Runtime();
    return true;
}

void WindowGame::WatchWindow()
{
    Engine::Backends::SdlWindow* windowForEvents = _window.get();
    Engine::Runtime* runtimeForEvents = _runtime;
    WindowHost* hostForEvents = _host.get();
    _sdlInput->AddObserver([windowForEvents, runtimeForEvents, hostForEvents](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            runtimeForEvents->GetPlatform().ScreenSize = windowForEvents->DrawableSize();
            hostForEvents->ScreenResized(runtimeForEvents->GetPlatform());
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
}

void WindowGame::StartSwipes()
{
    const Engine::Vector2 centre{static_cast<float>(_openedSize.x) * 0.5f, static_cast<float>(_openedSize.y) * 0.5f};
    _driver = std::make_unique<SwipeDriver>(_options.Swipes, _script, centre);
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
    if (!_options.Screenshot.empty() && _frames == _options.Frames)
        SaveScreenshot();
    const bool presented = Present();
    _frameEnd = Clock::now();
    if (_host->GivesBackAtRest())
        GiveBackAtRest(presented);
    if (std::optional<OpenedAudio> opened = _host->AudioOpened(false))
        InstallAudio(std::move(*opened));
    if (_frames == 1 && !StartLateParts())
        return false;
    // The sound device a frame later: each is a good share of a phone's frame on its own.
    if (_frames == 2)
        StartAudio();
    if (!_options.FrameTimes.empty() && presented)
        _frameTimes.push_back(MillisecondsBetween(frameStart, _frameEnd));
    if (_options.ReportCells && !_cellsReported)
        _cellsReported = ReportCells(*_runtime);
    return true;
}

void WindowGame::SaveScreenshot()
{
    const Engine::Vector2Int size = _window->DrawableSize();
    if (Engine::Backends::SaveFramebufferPng(_options.Screenshot, size.x, size.y, _error))
        Engine::Log::Info(fmt::format("Screenshot of frame {} written to {}", _frames, _options.Screenshot));
    else {
        std::fprintf(stderr, "tandrel: the screenshot failed: %s\n", _error.c_str());
        _exitCode = 1;
    }
}

// Whether the frame drew, and so had something to present.
bool WindowGame::Present()
{
    const bool presented = _drawPass->Drawn();
    if (presented) {
        _window->Swap();
        ++_presented;
    }
    return presented;
}

// What the last frames left behind goes back once the scene has rested a while.
void WindowGame::GiveBackAtRest(bool presented)
{
    if (!_rest.Due(presented, MillisecondsBetween(_started, _frameEnd) / 1000.0))
        return;
    _renderer->ReleaseFrameMemory();
    _drawPass->ReleasePicture();
    Engine::Backends::TrimHeap();
    const Clock::time_point released = Clock::now();
    _releaseTimes.push_back(MillisecondsBetween(_frameEnd, released));
    _frameEnd = released;
}

// After the first frame: the scene renderer, unless the start already began it (the sound
// device follows a frame later). False if the renderer did not start.
bool WindowGame::StartLateParts()
{
    Engine::Log::Info(fmt::format("{} drawn after {:.0f} ms", _firstFrameShown ? "First game frame" : "First frame",
                                  MillisecondsBetween(_started, _frameEnd)));
    return _rendererStarted || StartSceneRenderer();
}

bool WindowGame::StartSceneRenderer()
{
    if (!_renderer->Initialize(_error)) {
        _exitCode = 1;
        std::fprintf(stderr, "tandrel: the scene renderer did not start: %s\n", _error.c_str());
        return false;
    }
    _drawPass->SetRenderer(_renderer.get());
    _rendererStarted = true;
    return true;
}

void WindowGame::StartAudio()
{
    if (std::optional<OpenedAudio> opened = _host->OpenAudio())
        InstallAudio(std::move(*opened));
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
    _host->TakeBackGl();
    Engine::Log::Info(fmt::format("Presented {} of {} frames", _presented, _frames));
    if (_drawPass && _drawPass->OverPicture() > 0)
        Engine::Log::Info(fmt::format("{} frame(s) drawn over the kept scene", _drawPass->OverPicture()));
    if (_options.CheckOverPicture && _drawPass)
        Engine::Log::Info(fmt::format("Frames over the kept scene checked against a full draw: {}, {} differed",
                                      _drawPass->OverPicture(), _drawPass->Differed()));
    // The sound device may still be opening; SDL must not go while it does.
    if (std::optional<OpenedAudio> opened = _host->AudioOpened(true))
        InstallAudio(std::move(*opened));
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
} // namespace

int RunWindow(const Options& options, const char* argv0, Clock::time_point started)
{
    return RunFrames([&] { return std::make_unique<WindowGame>(options, argv0, started); });
}

} // namespace Tandrel::App
