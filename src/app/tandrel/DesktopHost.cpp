// The desktop's host of the window's game. What a desktop does differently from the page goes in
// Desktop*.cpp files like this one (the page's in Page*.cpp), not in #if blocks in shared code.
#include "app/tandrel/WindowHost.h"

#include "engine/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

#include <sys/statvfs.h>

namespace Tandrel::App {
namespace {
namespace fs = std::filesystem;

// Mesa's shader cache makes an index of a little over a megabyte and an entry per program, and
// maps them; the game's own binaries are a few kilobytes.
constexpr std::uintmax_t MinCacheRoom = 32u * 1024u * 1024u;

// The desktop's folder for caches.
fs::path CacheFolder()
{
    const char* caches = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    return caches && *caches ? fs::path(caches) : home && *home ? fs::path(home) / ".cache" : fs::path();
}

class DesktopHost final : public WindowHost {
public:
    // A desktop's window opens at the options' size (fitted to the display).
    void SizeWindow(Engine::Backends::WindowSettings&) override {}

    // On a thread of their own: opening the window and its GL context takes the system many
    // times longer than the bake.
    void BakeFonts(const fs::path& font, float scale) override
    {
        _fontsBaking = std::async(std::launch::async,
                                  [font, scale] { return Engine::Backends::InterfaceFonts::Bake(font, scale); });
    }
    std::unique_ptr<Engine::Backends::InterfaceFonts> TakeFonts() override
    {
        return _fontsBaking.valid() ? _fontsBaking.get() : nullptr;
    }

    // A window left unpainted while the game starts shows whatever was under it.
    bool ShowsBackgroundAtOnce() const override { return true; }

    // The driver's binaries of the game's programs are a cache, not the player's data: they go
    // in the desktop's folder for caches, and a start that finds none (or one the driver no
    // longer takes) only links from source.
    fs::path ProgramCacheFolder() const override
    {
        const fs::path folder = CacheFolder();
        return folder.empty() || _cachesOff ? fs::path() : folder / "tandrel" / "programs";
    }

    void KeepCachesWithinRoom() override
    {
        const fs::path folder = CacheFolder();
        if (folder.empty())
            return;
        // The folder may not be made yet: its disk is the one of the nearest folder that is.
        fs::path existing = folder;
        std::error_code error;
        while (!existing.empty() && !fs::is_directory(existing, error) && existing != existing.parent_path())
            existing = existing.parent_path();
        struct statvfs disk {};
        if (existing.empty() || statvfs(existing.c_str(), &disk) != 0)
            return;
        const auto free = static_cast<std::uintmax_t>(disk.f_bavail) * static_cast<std::uintmax_t>(disk.f_frsize);
        if (free >= MinCacheRoom)
            return;
        _cachesOff = true;
        // Read by Mesa when the context is made; a player's own setting stands.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
        Engine::Log::Warning(fmt::format("The cache folder {} has {} KiB free, less than the {} MiB the driver's "
                                         "shader cache may need: it is kept off for this run",
                                         folder.string(), free / 1024, MinCacheRoom / (1024 * 1024)));
    }

    // On a thread of its own with the context (ImGui's program, its font texture, the pipeline
    // its draws compile in a software rasteriser), while this thread starts the session and runs
    // the first frame up to its draw.
    void PrepareGlAside(Engine::Backends::SdlWindow& window, Engine::Backends::ImGuiLayer& layer) override
    {
        _window = &window;
        _layer = &layer;
        SDL_Window* handle = window.Handle();
        SDL_GLContext context = window.Context();
        Engine::Backends::ImGuiLayer* preparing = &layer;
        SDL_GL_MakeCurrent(handle, nullptr);
        _glPreparing = std::async(std::launch::async, [handle, context, preparing] {
            if (SDL_GL_MakeCurrent(handle, context) != 0)
                return false;
            preparing->PrepareGl();
            SDL_GL_MakeCurrent(handle, nullptr);
            return true;
        });
    }

    void TakeBackGl() override
    {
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
    }

    void AddPlatform(HostParts& parts, const Options& options, const Engine::Backends::DisplayFacts& display) override
    {
        parts.Facts.Dpi = options.Dpi.value_or(display.Dpi);
        parts.Facts.DisplayScale = options.DisplayScale.value_or(0.0f);
    }

    // A desktop window has no notch: its insets stay none.
    void ScreenResized(Engine::Platform&) override {}

    // The driver's bins of the last frame and the C heap's free pages, megabytes that a scene
    // at rest would otherwise hold for as long as it rests.
    bool GivesBackAtRest() const override { return true; }

    // On a thread of its own: finding that there is no sound device can take a tenth of a
    // second, which the level's start must not wait for.
    std::optional<OpenedAudio> OpenAudio() override
    {
        _audioOpening = std::async(std::launch::async, [] {
            OpenedAudio opened;
            opened.Output = Engine::Backends::SdlMixerOutput::Open(opened.Error, opened.Warning);
            return opened;
        });
        return std::nullopt;
    }
    std::optional<OpenedAudio> AudioOpened(bool wait) override
    {
        if (!_audioOpening.valid() ||
            (!wait && _audioOpening.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
            return std::nullopt;
        return _audioOpening.get();
    }

private:
    std::future<std::unique_ptr<Engine::Backends::InterfaceFonts>> _fontsBaking;
    Engine::Backends::SdlWindow* _window = nullptr;
    bool _cachesOff = false;
    Engine::Backends::ImGuiLayer* _layer = nullptr;
    // Whether the thread got the context and did the work.
    std::future<bool> _glPreparing;
    std::future<OpenedAudio> _audioOpening;
};
} // namespace

std::unique_ptr<WindowHost> WindowHost::Make() { return std::make_unique<DesktopHost>(); }

int RunFrames(const std::function<std::unique_ptr<HostedGame>()>& make)
{
    // SDL goes last, whichever way the run ends: the game is gone by then.
    struct SdlQuitAtEnd {
        SdlQuitAtEnd() = default;
        SdlQuitAtEnd(const SdlQuitAtEnd&) = delete;
        SdlQuitAtEnd& operator=(const SdlQuitAtEnd&) = delete;
        ~SdlQuitAtEnd() { SDL_Quit(); }
    } sdlQuitAtEnd;
    const std::unique_ptr<HostedGame> game = make();
    for (HostedGame::StartStep step = game->StartNext(); step.Code != 0 || step.More; step = game->StartNext())
        if (step.Code != 0)
            return step.Code;
    // Paced by the game: with vsync the swap waits, without it the loop sleeps to the rate.
    while (game->Frame()) {
        const std::chrono::steady_clock::time_point next = game->NextStart();
        if (next > std::chrono::steady_clock::now())
            std::this_thread::sleep_until(next);
    }
    return game->Finish();
}

} // namespace Tandrel::App
