#pragma once

#include "app/tandrel/Options.h"
#include "shell/Session.h"

#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/SdlAudio.h"
#include "engine/backends/SdlWindow.h"

#include "engine/Platform.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tandrel::App {

// The sound device as it opened, or why it did not.
struct OpenedAudio {
    std::unique_ptr<Engine::Backends::SdlMixerOutput> Output;
    std::string Error;
    std::string Warning;
};

// What the platform under the window's game does its own way: a desktop (DesktopHost.cpp) or
// the page (PageHost.cpp). The game in Window.cpp is the same on both and asks its host here.
class WindowHost {
public:
    // This platform's host.
    static std::unique_ptr<WindowHost> Make();

    virtual ~WindowHost() = default;

    // The window's size in `settings`, which hold the options' size.
    virtual void SizeWindow(Engine::Backends::WindowSettings& settings) = 0;
    // The interface's fonts for `scale`, baked while the window opens where the platform has a
    // thread to spare; TakeFonts gives them, waiting for the bake if it must.
    virtual void BakeFonts(const std::filesystem::path& font, float scale) = 0;
    virtual std::unique_ptr<Engine::Backends::InterfaceFonts> TakeFonts() = 0;
    // Whether the window shows the game's background before the game's first frame.
    virtual bool ShowsBackgroundAtOnce() const = 0;
    // Where the driver's binaries of the game's programs are kept (empty: nowhere).
    virtual std::filesystem::path ProgramCacheFolder() const = 0;
    // Before the GL context is made: a cache folder on a disk too full for the driver's shader
    // cache (whose sparse files fault the process when the disk cannot back them) keeps that
    // cache off for the run, and the game's own binaries unwritten, with one warning.
    virtual void KeepCachesWithinRoom() = 0;
    // The interface's GL start-up while the session starts and the first frame runs up to its
    // draw; TakeBackGl waits for it to be done and the context to be this thread's again. Both
    // need the window and the layer until TakeBackGl has returned.
    virtual void PrepareGlAside(Engine::Backends::SdlWindow& window, Engine::Backends::ImGuiLayer& layer) = 0;
    virtual void TakeBackGl() = 0;
    // The platform's facts and bridges in the session's parts: its density, and what else it
    // has of its own.
    virtual void AddPlatform(HostParts& parts, const Options& options,
                             const Engine::Backends::DisplayFacts& display) = 0;
    // What the platform's facts say after the window's drawable changed size.
    virtual void ScreenResized(Engine::Platform& platform) = 0;
    // Whether the frames' leftovers are given back once the scene rests.
    virtual bool GivesBackAtRest() const = 0;
    // Opens the sound device: the device when it opened at once, else nothing yet, and
    // AudioOpened gives it once it has (`wait`: waits for it).
    virtual std::optional<OpenedAudio> OpenAudio() = 0;
    virtual std::optional<OpenedAudio> AudioOpened(bool wait) = 0;
};

// The window's game as its host drives it.
class HostedGame {
public:
    virtual ~HostedGame() = default;
    // One step of the start (the window, the interface, the session, ...): More while steps
    // remain; then Code is 0 once the game is running, otherwise the exit code, with the
    // reason printed. A desktop takes them back to back; a page one per animation frame, so
    // no step holds the browser's main thread for the whole start.
    struct StartStep {
        bool More = false;
        int Code = 0;
    };
    virtual StartStep StartNext() = 0;
    // One frame; false once the game has ended.
    virtual bool Frame() = 0;
    // When the next frame should start, on a loop that paces itself.
    virtual std::chrono::steady_clock::time_point NextStart() = 0;
    // Tears everything down in order and gives the exit code.
    virtual int Finish() = 0;
};

// Starts the game `make` makes and runs its frames: a desktop loops over them at the game's
// pace and finishes the game when they end; a page hands them to the browser's animation
// frames. The exit code (a page's, once its game runs, is 0).
int RunFrames(const std::function<std::unique_ptr<HostedGame>()>& make);

} // namespace Tandrel::App
