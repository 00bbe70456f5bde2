/*
 * Runs an engine runtime with one button and counts on the interface pass to say, after each
 * Build, whether it made the frame anew. Each case settles the interface first, lets one thing
 * happen, then checks the next frame and the one after it. The window and its ImGui layer are
 * opened once for the suite and shared by its cases, while the runtime, input and pass are new for
 * each. A frame is always RunFrame and then Build, so the pass sees the widgets as the runtime
 * left them.
 */
#include "engine/backends/ImGuiLayer.h"
#include "engine/backends/SdlWindow.h"
#include "window/OffscreenGl.h"

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Happen gets the button, the input and the layer, so a case can change a widget, the pointer or
// ImGui's own events; Rebuilds is what the next Build must report.
struct PassCase {
    const char* Name;
    // Something that happens between two frames of an interface at rest.
    std::function<void(Engine::Button&, Engine::InjectedInput&, Engine::Backends::ImGuiLayer&)> Happen;
    bool Rebuilds;
};

std::ostream& operator<<(std::ostream& out, const PassCase& c) { return out << c.Name; }

// The interface pass over a real ImGui layer in a hidden window: a frame whose widgets would
// draw what the kept frame holds, with no event for ImGui, is not built again.
class InterfacePass : public ::testing::TestWithParam<PassCase> {
protected:
    static void SetUpTestSuite()
    {
        Tandrel::Testing::InterfaceWindow opened = Tandrel::Testing::OpenInterfaceWindow(FontFile, why);
        // The suite takes ownership as raw pointers, which TearDownTestSuite deletes. If the
        // opening failed they are null, and the reason stays in why for the first assertion of
        // each test.
        window = opened.Window.release();
        layer = opened.Layer.release();
    }
    static void TearDownTestSuite()
    {
        // The layer goes first, since it was made from the window's handle and GL context.
        delete layer;
        layer = nullptr;
        delete window;
        window = nullptr;
    }

    static Engine::RuntimeOptions OptionsFor(Engine::InjectedInput& input)
    {
        Engine::RuntimeOptions options;
        options.InputSource = &input;
        options.Facts.ScreenSize = {720, 1280};
        return options;
    }

    static inline Engine::Backends::SdlWindow* window = nullptr;
    static inline Engine::Backends::ImGuiLayer* layer = nullptr;
    static inline std::string why;
};

TEST_P(InterfacePass, KeepsAFrameAtRestAndBuildsAgainOnAnyChangeOrEvent)
{
    ASSERT_NE(layer, nullptr) << why;
    Engine::InjectedInput input;
    Engine::UiPass ui;
    Engine::Runtime runtime(OptionsFor(input));
    runtime.SetUiPass(&ui);
    runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
    Engine::SceneObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    auto& button = runtime.CreateObject("Play", &canvas).AddComponent<Engine::Button>();
    button.Anchor = {0, 0};
    button.Offset = {360, 640};
    button.Size = {300, 120};
    button.Label = "Play";
    Engine::Backends::ImGuiInterfacePass pass(*layer, &ui);

    // The pointer starts released at (20, 20), away from the button's offset of (360, 640), so the
    // first two frames see the same input.
    input.Release({20, 20});
    runtime.RunFrame();
    pass.Build();
    ASSERT_TRUE(pass.Rebuilt()) << "the first frame is built";
    // The vertex count shows that the first frame drew something; without it, keeping an empty
    // frame would pass too.
    const ImDrawData* kept = ImGui::GetDrawData();
    ASSERT_NE(kept, nullptr);
    ASSERT_GT(kept->TotalVtxCount, 0);
    runtime.RunFrame();
    pass.Build();
    EXPECT_FALSE(pass.Rebuilt()) << "a frame at rest is kept";
    ASSERT_NE(ImGui::GetDrawData(), nullptr) << "and can still be drawn";
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);

    // The change falls between two frames, so the next Build is the first that can notice it.
    GetParam().Happen(button, input, *layer);
    runtime.RunFrame();
    pass.Build();
    EXPECT_EQ(pass.Rebuilt(), GetParam().Rebuilds);
    // One rebuild must absorb the change. In the case of the held button the press is still down
    // here, and a steady hold counts as rest.
    runtime.RunFrame();
    pass.Build();
    EXPECT_FALSE(pass.Rebuilt()) << "and at rest again, kept again";
}

SDL_Event Motion()
{
    // Zeroed first, so fields that are not set below hold no stray values.
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 100;
    event.motion.y = 100;
    return event;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfacePass,
    ::testing::Values(
        PassCase{"Nothing", [](Engine::Button&, Engine::InjectedInput&, Engine::Backends::ImGuiLayer&) {}, false},
        PassCase{"ALabelChanges",
                 [](Engine::Button& b, Engine::InjectedInput&, Engine::Backends::ImGuiLayer&) { b.Label = "Stop"; }, true},
        PassCase{"AButtonIsHeld",
                 [](Engine::Button&, Engine::InjectedInput& in, Engine::Backends::ImGuiLayer&) { in.Press({360, 640}); },
                 true},
        PassCase{"ImGuiHasAnEvent",
                 [](Engine::Button&, Engine::InjectedInput&, Engine::Backends::ImGuiLayer& l) {
                     // The event goes straight to the layer and not through the injected input, so
                     // the widgets stay as they were and only ImGui has news.
                     const SDL_Event event = Motion();
                     l.ProcessEvent(event);
                 },
                 true}),
    [](const auto& test) { return std::string(test.param.Name); });

} // namespace
