#include "support/LevelReady.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/GameTypes.h"
#include "ui/Screens.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/UI.h"

#include "engine/backends/ImGuiWidgets.h"

#include "engine/Input.h"
#include "engine/Layout.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every screen of the game laid out at a phone's two portrait shapes and held sideways at two
// sizes, through the real boot, level and screens. The text of every shown text widget is
// fitted into its box with the interface's own font by the drawer's own rule (wrap, then shrink
// to the caption size), and fails if it still does not fit; no shown widget may leave the
// screen, and no two widgets of one screen may overlap, except one sitting on the other.

namespace Tandrel::Testing {
namespace {

namespace fs = std::filesystem;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector2Int;

fs::path InterfaceFontFile()
{
    const fs::path own = fs::path(TANDREL_SOURCE_ASSETS) / "fonts" / "DejaVuSans-Bold.ttf";
    return fs::exists(own) ? own : fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

std::string Describe(const Rect& r)
{
    return fmt::format("[{:.1f}..{:.1f}] x [{:.1f}..{:.1f}]", r.X, r.X + r.Width, r.Y, r.Y + r.Height);
}

// Overlapping by more than a pixel's rounding.
bool Overlap(const Rect& a, const Rect& b)
{
    constexpr float slack = 0.5f;
    return a.X + slack < b.X + b.Width && b.X + slack < a.X + a.Width && a.Y + slack < b.Y + b.Height &&
        b.Y + slack < a.Y + a.Height;
}

bool Inside(const Rect& inner, const Rect& outer)
{
    constexpr float slack = 0.5f;
    return inner.X >= outer.X - slack && inner.Y >= outer.Y - slack &&
        inner.X + inner.Width <= outer.X + outer.Width + slack && inner.Y + inner.Height <= outer.Y + outer.Height + slack;
}

bool IsAncestor(const Engine::SceneObject& ancestor, const Engine::SceneObject& of)
{
    for (const Engine::SceneObject* o = &of; o; o = o->Parent())
        if (o == &ancestor)
            return true;
    return false;
}

std::string PathOf(const Engine::SceneObject& object)
{
    std::string path = object.Name();
    for (const Engine::SceneObject* o = object.Parent(); o; o = o->Parent())
        path = o->Name() + "/" + path;
    return path;
}

struct Shape {
    const char* Name;
    Vector2Int Screen;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape) { return out << shape.Name; }

class ScreenLayout : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        _font = io.Fonts->AddFontFromFileTTF(InterfaceFontFile().c_str(), 48.0f);
        ASSERT_NE(_font, nullptr) << InterfaceFontFile();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        RegisterGameTypes();
    }
    void TearDown() override
    {
        _runtime.reset();
        ImGui::DestroyContext();
    }

    void Boot(Vector2Int screen, int level)
    {
        Engine::RuntimeOptions options;
        options.AssetsDirectory = TANDREL_SOURCE_ASSETS;
        options.InputSource = &_input;
        options.Facts.Dpi = 160.0f;
        options.Facts.ScreenSize = screen;
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        _runtime->SetUiPass(&_uiPass);
        Progress::SetCurrentLevel(level);
        _runtime->LoadScene("Boot");
        for (int i = 0; i < 120 && !LevelTakesSwipes(); ++i)
            _runtime->RunFrame();
        ASSERT_TRUE(LevelTakesSwipes());
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            _runtime->RunFrame();
    }

    UI::UI& Ui() { return *Service<UI::UI>::Get(); }

    // The widgets shown now, checked as a player would find them. `drawnButtons`: every button
    // is drawn a thumb's size too, not only answers over one (the game screen's, held sideways
    // as upright).
    void Check(const std::string& what, bool drawnButtons = false)
    {
        SCOPED_TRACE(what);
        Engine::WidgetCollector collector;
        collector.Collect(*_runtime);
        const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(_runtime->GetPlatform());
        const Rect screen{0.0f, 0.0f, static_cast<float>(frame.Screen.x), static_cast<float>(frame.Screen.y)};
        struct Shown {
            const Engine::Widget* Widget;
            Rect Bounds;
            const Engine::SceneObject* Layer; // the stretched backdrop (a screen) it is drawn on
        };
        std::vector<Shown> shown;
        int texts = 0;
        for (const Engine::PlacedWidget& placed : collector.Widgets()) {
            const Engine::Widget& widget = *placed.Target;
            const std::string name = PathOf(widget.Object());
            const Engine::SceneObject* layer = nullptr;
            for (const Engine::SceneObject* o = &widget.Object(); o && !layer; o = o->Parent())
                for (const auto& component : o->Components())
                    if (auto* w = dynamic_cast<const Engine::Widget*>(component.get()); w && w->Size.x == 0.0f &&
                        w->Size.y == 0.0f)
                        layer = o;
            const bool stretched = widget.Size.x == 0.0f || widget.Size.y == 0.0f;
            if (stretched)
                continue;
            // On a screen that scrolls, a widget must come fully into view at some scroll.
            const Engine::FitOrScroll* scroller = nullptr;
            for (const Engine::SceneObject* o = widget.Object().Parent(); o && !scroller; o = o->Parent())
                if (const auto* f = o->GetComponent<Engine::FitOrScroll>(); f && f->ScrollRange() > 0.0f)
                    scroller = f;
            if (scroller) {
                // Scrolling moves the content up: at the furthest scroll by the range at its scale.
                const float reach = scroller->ScrollRange() * placed.Scale;
                const float lowest = placed.Bounds.Y - scroller->Scroll() * placed.Scale;
                const bool across = placed.Bounds.X >= -0.5f && placed.Bounds.X + placed.Bounds.Width <= screen.Width + 0.5f;
                // Some shift t in [0, reach] puts it between the screen's bottom and top.
                const float need = -lowest;                                             // at least this
                const float room = screen.Height - (lowest + placed.Bounds.Height);     // at most this
                EXPECT_TRUE(across && placed.Bounds.Height <= screen.Height + 0.5f && need <= room + 0.5f &&
                            need <= reach + 0.5f && room >= -0.5f)
                    << name << " never scrolls fully into view: " << Describe(placed.Bounds) << ", range " << reach;
            } else {
                EXPECT_TRUE(Inside(placed.Bounds, screen)) << name << " leaves the screen: " << Describe(placed.Bounds);
            }
            if (drawnButtons && dynamic_cast<const Engine::Button*>(&widget)) {
                const float least = Engine::MinimumTapSide * frame.CssPixel - 0.5f;
                EXPECT_GE(std::min(placed.Bounds.Width, placed.Bounds.Height), least)
                    << name << " is drawn " << Describe(placed.Bounds);
            }
            if (const auto* text = dynamic_cast<const Engine::Text*>(&widget)) {
                const std::string plain = text->PlainText();
                if (plain.empty() || text->Color.a <= 0.0f)
                    continue;
                ++texts;
                const float size =
                    std::max(text->FontSize * placed.Scale, Engine::MinimumTextSize * frame.CssPixel);
                const Engine::Backends::FittedText fitted =
                    Engine::Backends::FitText(*_font, size, Engine::MinimumCaptionSize * frame.CssPixel, plain,
                                              placed.Bounds.Width, placed.Bounds.Height);
                EXPECT_TRUE(fitted.Fits) << name << " \"" << plain << "\" leaves its box " << Describe(placed.Bounds)
                                         << ": " << fitted.Width << " x " << fitted.Height << " at "
                                         << fitted.Size / frame.CssPixel << " CSS px";
            }
            // What takes room of its own: a picture, a text, a button or switch drawn.
            bool content = true;
            if (const auto* image = dynamic_cast<const Engine::Image*>(&widget))
                content = image->Color.a > 0.0f;
            if (const auto* text = dynamic_cast<const Engine::Text*>(&widget))
                content = !text->PlainText().empty();
            if (const auto* button = dynamic_cast<const Engine::Button*>(&widget))
                content = button->Tint.a > 0.0f || !button->Label.empty();
            if (content)
                shown.push_back({&widget, placed.Bounds, layer});
        }
        // A screen that did not open would pass every check below.
        EXPECT_GE(texts, 3) << "texts checked";
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Shown& a = shown[i];
                const Shown& b = shown[j];
                if (a.Layer != b.Layer || IsAncestor(a.Widget->Object(), b.Widget->Object()) ||
                    IsAncestor(b.Widget->Object(), a.Widget->Object()))
                    continue;
                EXPECT_FALSE(Overlap(a.Bounds, b.Bounds))
                    << PathOf(a.Widget->Object()) << " " << Describe(a.Bounds) << " overlaps "
                    << PathOf(b.Widget->Object()) << " " << Describe(b.Bounds);
            }
    }

    Engine::InjectedInput _input;
    Engine::UiPass _uiPass;
    std::unique_ptr<Engine::Runtime> _runtime;
    ImFont* _font = nullptr;
};

TEST_P(ScreenLayout, EveryTextFitsItsBoxAndNoTwoWidgetsOverlap)
{
    const Shape shape = GetParam();
    // A level far enough on for every button of the game screen to be offered.
    Boot(shape.Screen, 12);
    Check("game screen", true);

    UI::GameScreen& game = *Ui().GameScreen.Get();
    if (Engine::Text* lost = game.LostLabel.Get()) {
        // The line the lost check writes there, with a long target.
        lost->Value = "No way to make 131072 from here";
        lost->Object().SetActive(true);
        Check("game screen, lost", true);
        lost->Object().SetActive(false);
    }

    game.SettingsButton->Click();
    Frames(2);
    Check("settings");
    UI::SettingsScreen& settings = *Ui().SettingsScreen.Get();
    settings.LevelButton->Click();
    Frames(2);
    Check("level select");
    UI::LevelScreen& levels = *settings.LevelScreen.Get();
    for (auto& slot : levels.Levels)
        if (UI::LevelButton* button = slot.Get(); button && button->Lock.Get() && button->Lock->ActiveSelf()) {
            button->Button->Refuse();
            break;
        }
    Frames(30);
    Check("level select, a locked level tapped");
    settings.Show(false);
    Frames(2);

    Ui().SkinScreen->Show(true);
    Frames(2);
    Check("skins");
    Ui().SkinScreen->Show(false);
    Frames(2);

    Ui().WinScreen->Show(true);
    Frames(60);
    Check("win");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayout,
                         ::testing::Values(Shape{"Portrait720x1280", {720, 1280}},
                                           Shape{"Portrait1080x2340", {1080, 2340}},
                                           Shape{"Sideways1280x720", {1280, 720}},
                                           Shape{"Sideways640x360", {640, 360}}),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
} // namespace Tandrel::Testing
