// The page's host of the window's game: its bridges to the browser. What the page does
// differently from a desktop goes in Page*.cpp files like this one (the desktop's in
// Desktop*.cpp), not in #if blocks in shared code.
#include "app/tandrel/WindowHost.h"

#include "store/SqlitePreferenceStore.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace Tandrel::App {
namespace {
namespace fs = std::filesystem;

// One side of the page's safe-area insets in CSS pixels (0 left, 1 right, 2 top, 3 bottom), as
// the page's own Module.safeInsets reads its CSS env(safe-area-inset-*).
EM_JS(double, PageSafeInset, (int side), { return Module.safeInsets ? Module.safeInsets()[side] : 0; });
EM_JS(int, PageCanVibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });
EM_JS(void, PageVibrate, (int milliseconds), { navigator.vibrate(milliseconds); });
EM_JS(void, PageStartFailed, (int code), { console.error('The game did not start (exit code ' + code + ')'); });

// The page's safe-area insets in drawable pixels: what a notch or a status bar may cover.
Engine::ScreenInsets PageSafeInsets()
{
    const double ratio = emscripten_get_device_pixel_ratio();
    auto side = [ratio](int index) { return static_cast<float>(PageSafeInset(index) * (ratio > 0.0 ? ratio : 1.0)); };
    return Engine::ScreenInsets{side(0), side(1), side(2), side(3)};
}

class PageHost final : public WindowHost {
public:
    // The page lays its canvas out; the window is as large, in CSS pixels, and follows it when
    // the page is resized or turned.
    void SizeWindow(Engine::Backends::WindowSettings& settings) override
    {
        settings.Width = EM_ASM_INT({ return Math.round(Module.canvas.getBoundingClientRect().width); });
        settings.Height = EM_ASM_INT({ return Math.round(Module.canvas.getBoundingClientRect().height); });
    }

    // A page has no thread to spare: the glyphs are baked in turn.
    void BakeFonts(const fs::path& font, float scale) override
    {
        _fonts = Engine::Backends::InterfaceFonts::Bake(font, scale);
    }
    std::unique_ptr<Engine::Backends::InterfaceFonts> TakeFonts() override { return std::move(_fonts); }

    // A page's canvas is shown only when the browser gets control back, so there the first game
    // frame is the first one seen.
    bool ShowsBackgroundAtOnce() const override { return false; }

    // WebGL has no program binaries: every start links from source.
    fs::path ProgramCacheFolder() const override { return {}; }
    // The browser keeps its own caches.
    void KeepCachesWithinRoom() override {}

    // A page has no threads: the interface's GL start-up runs in turn.
    void PrepareGlAside(Engine::Backends::SdlWindow&, Engine::Backends::ImGuiLayer& layer) override
    {
        layer.PrepareGl();
    }
    void TakeBackGl() override {}

    void AddPlatform(HostParts& parts, const Options& options, const Engine::Backends::DisplayFacts&) override
    {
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
        // The interface's CSS pixels are the browser's own.
        parts.Facts.DisplayScale = static_cast<float>(pixelRatio > 0.0 ? pixelRatio : 1.0);
        // The browser's vibration where it has one (Android's Chrome does, iOS's Safari does not).
        if (PageCanVibrate())
            parts.Facts.Vibrate = [](int milliseconds) { PageVibrate(milliseconds); };
    }

    // Turning a phone moves its notch to another edge.
    void ScreenResized(Engine::Platform& platform) override
    {
        platform.SafeInsets = PageSafeInsets();
        // A zoom or a move to another display changes the ratio with the size.
        const double pixelRatio = emscripten_get_device_pixel_ratio();
        platform.DisplayScale = static_cast<float>(pixelRatio > 0.0 ? pixelRatio : 1.0);
    }

    // Not in the page: there, touching the canvas outside a drawn frame would present it.
    bool GivesBackAtRest() const override { return false; }

    // A page has no threads to spare, and its device opens at once.
    std::optional<OpenedAudio> OpenAudio() override
    {
        OpenedAudio opened;
        opened.Output = Engine::Backends::SdlMixerOutput::Open(opened.Error, opened.Warning);
        return opened;
    }
    std::optional<OpenedAudio> AudioOpened(bool) override { return std::nullopt; }

private:
    std::unique_ptr<Engine::Backends::InterfaceFonts> _fonts;
};

// The game and how far its start has come: each animation frame runs one step of the start
// until it is done, then one frame of the game.
struct PageRun {
    HostedGame* Game = nullptr;
    bool Started = false;
};

void BrowserFrame(void* arg)
{
    auto* run = static_cast<PageRun*>(arg);
    if (run->Started) {
        run->Game->Frame();
        return;
    }
    const HostedGame::StartStep step = run->Game->StartNext();
    if (step.Code != 0) {
        emscripten_cancel_main_loop();
        PageStartFailed(step.Code);
        return;
    }
    run->Started = !step.More;
}
} // namespace

std::unique_ptr<WindowHost> WindowHost::Make() { return std::make_unique<PageHost>(); }

int RunFrames(const std::function<std::unique_ptr<HostedGame>()>& make)
{
    // The page lives as long as its tab: the game is never torn down, and the browser calls
    // one step of its start, then one frame, per animation frame.
    auto* run = new PageRun{make().release()};
    emscripten_set_main_loop_arg(&BrowserFrame, run, 0, false);
    return 0;
}

} // namespace Tandrel::App
