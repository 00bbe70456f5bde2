/*
 * Checks what the ImGui backend records for engine widgets, with no window: each drawing test
 * reads back the vertices of the draw list and compares bounds, colours or alpha with numbers
 * worked out by hand. The shared fixture joins a runtime, injected input, one UI pass and a
 * drawer. A test places widgets, steps the runtime so that layout and input are settled, then
 * draws and looks at the copied vertices. Engine rectangles count y from the bottom and ImGui from
 * the top, so expected heights are turned over against 1280. Text typed into a field enters while
 * drawing, but its listeners run in the next runtime step, so the order of the two calls matters
 * there.
 */
#include "app/tandrel/Presentation.h"
#include "engine/backends/ImGuiIcons.h"
#include "engine/backends/ImGuiWidgets.h"

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"
#include "services/IronSourceWrapper.h"
#include "services/SimulatedAdSdk.h"
#include "services/SimulatedStoreReview.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <array>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Backends::ImGuiWidgetDrawer;
using Engine::Backends::ToImGuiRect;

// --- Rectangles -------------------------------------------------------------------------------

struct RectCase {
    const char* Name;
    // Position and size with y counted from the bottom of the screen, so Y is the lower edge and Y
    // + Height the upper one.
    Engine::Rect Rect;
    float ScreenHeight;
    // Min is the upper left corner and Max the lower right one, in pixels counted from the top of
    // the screen.
    ImVec2 Min, Max;
};

// GoogleTest prints a failing parameter through this operator, found by argument lookup in the
// type's own namespace. Without it the message would show the raw bytes of the struct instead of
// the case's name.
std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.Name; }

class ImGuiRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(ImGuiRect, TurnsBottomUpRectanglesIntoTopDownCorners)
{
    const RectCase& c = GetParam();
    ImVec2 min;
    ImVec2 max;
    // The flip swaps the roles of the edges: the rectangle's top, Y + Height, gives the smaller y.
    // For TopRightCorner that is 1280 - (1180 + 100) = 0 for Min and 1280 - 1180 = 100 for Max,
    // while x passes through unchanged.
    ToImGuiRect(c.Rect, c.ScreenHeight, min, max);
    EXPECT_FLOAT_EQ(min.x, c.Min.x);
    EXPECT_FLOAT_EQ(min.y, c.Min.y);
    EXPECT_FLOAT_EQ(max.x, c.Max.x);
    EXPECT_FLOAT_EQ(max.y, c.Max.y);
}

// Middle lies evenly around y 640, so it turns over onto itself: 1280 - 680 = 600 and 1280 - 600 =
// 680. The two corner cases are the ones whose y values move.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImGuiRect,
    ::testing::Values(RectCase{"BottomLeftCorner", {0, 0, 100, 50}, 1280, {0, 1230}, {100, 1280}},
                      RectCase{"TopRightCorner", {620, 1180, 100, 100}, 1280, {620, 0}, {720, 100}},
                      RectCase{"WholeScreen", {0, 0, 720, 1280}, 1280, {0, 0}, {720, 1280}},
                      RectCase{"Middle", {300, 600, 120, 80}, 1280, {300, 600}, {420, 680}}),
    [](const auto& test) { return std::string(test.param.Name); });

// --- Font sizes ---------------------------------------------------------------------------------

struct FontCase {
    const char* Name;
    float Pixels;
    const char* Text;
    int Expected; // index into the sizes 24, 40, 72 (72 has ASCII only)
};

std::ostream& operator<<(std::ostream& out, const FontCase& c) { return out << c.Name; }

class FontChoice : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontChoice, TakesTheNearestSizeAtOrAboveThatHasEveryCharacter)
{
    // Stand-ins: only the pointers are compared.
    std::array<ImFont, 3> faces{};
    Engine::Backends::FontSizes fonts;
    // The entries go from the smallest size to the largest, and the flag marks a face that has
    // ASCII only. "Make 32" at 56 passes over 24 and 40 and gets 72, whereas an accented text
    // asked for at 72 has to go back down to 40.
    fonts.Entries = {{24.0f, &faces[0], false}, {40.0f, &faces[1], false}, {72.0f, &faces[2], true}};
    EXPECT_EQ(fonts.For(GetParam().Pixels, GetParam().Text), &faces[static_cast<std::size_t>(GetParam().Expected)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontChoice,
    ::testing::Values(FontCase{"SmallerThanAll", 10.0f, "Go", 0}, FontCase{"Exactly24", 24.0f, "Go", 0},
                      FontCase{"JustAbove24", 24.5f, "Go", 1}, FontCase{"Between", 56.0f, "Make 32", 2},
                      FontCase{"LargerThanAll", 120.0f, "Make 32", 2},
                      // é has no glyph at the title size: the largest size that has it, scaled up.
                      FontCase{"AccentAtTitleSize", 72.0f, "Termin\xC3\xA9", 1},
                      FontCase{"AccentLargerThanAll", 120.0f, "\xC3\xA9", 1},
                      FontCase{"AccentSmall", 20.0f, "\xC3\xA9", 0}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(FontChoice, NoSizesNoFont)
{
    // An empty list has no largest size to fall back on, so the answer is a null font, which a
    // caller has to expect.
    const Engine::Backends::FontSizes none;
    EXPECT_EQ(none.For(40.0f, "Go"), nullptr);
}

// --- Drawing a runtime's widgets ----------------------------------------------------------------

// A bare ImGui context with its own small font: enough to lay out and record draw lists,
// nothing to show them on.
class ImGuiFrames {
public:
    // The context has to exist before GetIO may be called. Everything else here is what NewFrame
    // needs from a platform backend: a display size, a time step and a built font atlas.
    explicit ImGuiFrames(ImVec2 display)
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither loads nor saves window settings, so a run leaves no
        // file behind and takes no state from an earlier one.
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        // A fixed step keeps ImGui's own timing, such as cursor blink and key repeat, independent
        // of how fast the test runs.
        io.DeltaTime = 1.0f / 60.0f;
        // Ties ImGui's Enter key to slot 13 of KeysDown. The text field test presses Enter by
        // setting that same slot, so the two numbers must stay equal.
        io.KeyMap[ImGuiKey_Enter] = 13;
        ImFont* font = io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // Asking for the pixels is what builds the atlas, and NewFrame asserts that it is built.
        // The pixels themselves go unused, as there is no texture to upload them to.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        Fonts.Entries.push_back({13.0f, font});
    }
    // The context owns the font atlas, so the font pointer in Fonts dies here too, and anything
    // that draws with it must be gone by then. Copying is ruled out because a second destructor
    // would destroy the current context again.
    ~ImGuiFrames() { ImGui::DestroyContext(); }
    ImGuiFrames(const ImGuiFrames&) = delete;
    ImGuiFrames& operator=(const ImGuiFrames&) = delete;

    // One frame; `draw` records into it, and the background list (the widgets') is returned.
    std::vector<ImDrawVert> Frame(const std::function<void()>& draw)
    {
        ImGui::NewFrame();
        draw();
        // The background list lies behind all windows, so the vertices of a window that ImGui
        // makes during the frame are not among those returned.
        const ImVector<ImDrawVert>& list = ImGui::GetBackgroundDrawList()->VtxBuffer;
        // A copy, since ImGui reuses the list's buffer in the next frame. Tests hold on to one
        // frame's vertices while they draw another and compare the two.
        std::vector<ImDrawVert> vertices(list.begin(), list.end());
        // Closes the frame, which ImGui requires before the next NewFrame. Its draw data is left
        // alone because nothing displays it.
        ImGui::Render();
        return vertices;
    }

    Engine::Backends::FontSizes Fonts;
};

struct Box {
    // Starts inside out, so the first vertex sets all four edges. With no vertices it stays that
    // way and its width comes out negative, which the alignment test's ASSERT_GT on the width
    // catches.
    float MinX = FLT_MAX, MinY = FLT_MAX, MaxX = -FLT_MAX, MaxY = -FLT_MAX;
};

Box Bounds(const std::vector<ImDrawVert>& vertices)
{
    Box box;
    for (const ImDrawVert& v : vertices) {
        box.MinX = std::min(box.MinX, v.pos.x);
        box.MinY = std::min(box.MinY, v.pos.y);
        box.MaxX = std::max(box.MaxX, v.pos.x);
        box.MaxY = std::max(box.MaxY, v.pos.y);
    }
    return box;
}

Engine::RuntimeOptions OptionsFor(Engine::InjectedInput& input)
{
    Engine::RuntimeOptions options;
    // The options keep a pointer, so the input object has to outlive the runtime made from them.
    options.InputSource = &input;
    options.Facts.ScreenSize = {720, 1280};
    return options;
}

// The reference screen, a dispatcher and one canvas; a widget's offset from the bottom-left
// corner is its centre in screen pixels.
class WidgetDrawer : public ::testing::Test {
protected:
    // The runtime and the drawer are given the same UI pass. Members are built in the order they
    // are declared, not in the order written here, so input and pass already exist when their
    // addresses are taken.
    WidgetDrawer() : runtime(OptionsFor(input)), frames({720.0f, 1280.0f}), drawer(&pass)
    {
        runtime.SetUiPass(&pass);
        drawer.SetIcons(&icons);
        runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
        canvasObject = &runtime.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Engine::Canvas>();
    }

    template <class W>
    W& Add(const std::string& name, Vector2 centre, Vector2 size, Engine::SceneObject* parent = nullptr)
    {
        W& widget = runtime.CreateObject(name, parent ? parent : canvasObject).AddComponent<W>();
        // With the anchor at the parent's lower left corner, the offset of a widget directly on
        // the canvas reads as its centre in screen pixels. A test that wants another anchor sets
        // it after this call and the offset is then measured from there.
        widget.Anchor = {0, 0};
        widget.Offset = centre;
        widget.Size = size;
        return widget;
    }

    std::vector<ImDrawVert> Draw()
    {
        // Draws the widgets as they stand and does not step the runtime. A property set by hand,
        // such as Interactable, shows in the very next call, whereas injected input needs a
        // RunFrame first to reach the widgets.
        return frames.Frame([this] { drawer.Draw(runtime, frames.Fonts); });
    }

    // Taps the field (the UI pass focuses it, as in the headless build), then draws until
    // ImGui's input has the keyboard; false if it never does.
    bool StartEditing(Engine::TextInput& field, Vector2 at)
    {
        // The press and the release each get a runtime frame of their own, so that the UI step
        // sees both halves of the tap.
        input.Press(at);
        runtime.RunFrame();
        input.Release(at);
        runtime.RunFrame();
        if (!field.Focused())
            return false;
        // ImGui sets WantTextInput at the start of the frame after a text field became active, so
        // one drawing is not enough. A few tries allow for that, and the limit turns a field that
        // stays inactive into a plain false instead of an endless loop.
        for (int i = 0; i < 5; ++i) {
            Draw();
            if (ImGui::GetIO().WantTextInput)
                return drawer.EditingText();
        }
        return false;
    }

    // The order of these members is part of the fixture. They are destroyed from the last to the
    // first: the drawer goes while the ImGui context and the icon set still exist, and the runtime
    // before the pass and the input it points to.
    Engine::InjectedInput input;
    Engine::UiPass pass;
    Engine::Runtime runtime;
    ImGuiFrames frames;
    // The names these tests give their buttons' icons.
    const Engine::Backends::IconSet icons{{"restart", Engine::Backends::Drawing::CircularArrow},
                                          {"next", Engine::Backends::Drawing::BoldArrowRight}};
    ImGuiWidgetDrawer drawer;
    Engine::SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
};

TEST_F(WidgetDrawer, ATopAnchoredLabelIsDrawnAtTheTopOfTheScreenInsideItsRectangle)
{
    auto& label = Add<Engine::Text>("Goal", {0, -100}, {600, 100});
    // The anchor is now the middle of the top edge, (360, 1280), so the offset puts the centre at
    // (360, 1180). Half of 600 x 100 either way gives x 60..660 and y 1130..1230 from the bottom,
    // which is 50..150 from the top.
    label.Anchor = {0.5f, 1.0f};
    label.Value = "Make 32";
    label.FontSize = 13.0f;
    runtime.RunFrame();
    const std::vector<ImDrawVert> drawn = Draw();
    ASSERT_FALSE(drawn.empty());
    // The label's rectangle, top-down: x 60..660, y 50..150; the halo may reach a pixel or so out.
    const Box box = Bounds(drawn);
    EXPECT_GE(box.MinX, 60.0f - 2.0f);
    EXPECT_LE(box.MaxX, 660.0f + 2.0f);
    EXPECT_GE(box.MinY, 50.0f - 2.0f);
    EXPECT_LE(box.MaxY, 150.0f + 2.0f);
    // Centred, as its alignment says.
    EXPECT_NEAR((box.MinX + box.MaxX) * 0.5f, 360.0f, 3.0f);
}

struct AlignCase {
    const char* Align;
    // Read in the "center" case alone; "left" and "right" pass 0 and are judged by the edge that
    // touches the box.
    float ExpectedCentreX; // of the drawn text, in a 400 px wide box from x 160 to 560
};

std::ostream& operator<<(std::ostream& out, const AlignCase& c) { return out << c.Align; }

class WidgetDrawerAlignment : public WidgetDrawer, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(WidgetDrawerAlignment, TextSitsWhereItsAlignmentSays)
{
    auto& label = Add<Engine::Text>("Label", {360, 640}, {400, 60});
    label.Value = "ab";
    label.FontSize = 13.0f;
    label.Align = GetParam().Align;
    runtime.RunFrame();
    const Box box = Bounds(Draw());
    const float width = box.MaxX - box.MinX;
    // The text has to be there and be much narrower than its 400 pixel box. Only then do the three
    // alignments put it in places far enough apart for a tolerance of 2 pixels to tell them from
    // each other.
    ASSERT_GT(width, 0.0f);
    ASSERT_LT(width, 60.0f);
    const float centre = (box.MinX + box.MaxX) * 0.5f;
    // A text aligned to a side is checked at that side, since its centre would depend on how wide
    // the font makes "ab".
    if (std::string(GetParam().Align) == "left")
        EXPECT_NEAR(box.MinX, 160.0f, 2.0f);
    else if (std::string(GetParam().Align) == "right")
        EXPECT_NEAR(box.MaxX, 560.0f, 2.0f);
    else
        EXPECT_NEAR(centre, GetParam().ExpectedCentreX, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidgetDrawerAlignment,
                         ::testing::Values(AlignCase{"left", 0.0f}, AlignCase{"center", 360.0f},
                                           AlignCase{"right", 0.0f}),
                         [](const auto& test) { return std::string(test.param.Align); });

TEST_F(WidgetDrawer, TextTooWideForItsBoxIsShrunkToFit)
{
    auto& label = Add<Engine::Text>("Label", {360, 640}, {100, 60});
    label.Value = "a label far too long for a hundred pixels";
    label.FontSize = 13.0f;
    runtime.RunFrame();
    const Box box = Bounds(Draw());
    // The box is 100 wide around x 360, so it spans 310..410. The 2 pixels on each side leave room
    // for the text's halo.
    EXPECT_GE(box.MinX, 310.0f - 2.0f);
    EXPECT_LE(box.MaxX, 410.0f + 2.0f);
}

TEST_F(WidgetDrawer, AWrappedTextStandsOnLinesInItsBoxAtItsOwnSize)
{
    auto& label = Add<Engine::Text>("Label", {360, 640}, {200, 80});
    label.Value = "a label far too long for two hundred pixels";
    label.FontSize = 13.0f;
    runtime.RunFrame();
    // The box is 200 x 80 around (360, 640), so x 260..460. Its y range of 600..680 is the same
    // from the top as from the bottom, because 640 is the middle of the screen.
    const Box wrapped = Bounds(Draw());
    EXPECT_GE(wrapped.MinX, 260.0f - 2.0f);
    EXPECT_LE(wrapped.MaxX, 460.0f + 2.0f);
    EXPECT_GE(wrapped.MinY, 600.0f - 2.0f);
    EXPECT_LE(wrapped.MaxY, 680.0f + 2.0f);
    // Lines before any shrinking: it runs over several lines of 13 pixels.
    EXPECT_GT(wrapped.MaxY - wrapped.MinY, 2.0f * 13.0f);
}

TEST_F(WidgetDrawer, AHoleInAnImageLeavesItsMiddleClearAndTheRestCovered)
{
    auto& dim = Add<Engine::Image>("Dim", {360, 640}, {720, 1280});
    dim.Color = {0.0f, 0.0f, 0.0f, 0.4f};
    dim.Hole = {300.0f, 700.0f}; // screen pixels from the bottom-left: ImGui's (300, 580)
    dim.HoleRadius = 100.0f;
    dim.HoleSoftness = 0.5f;
    runtime.RunFrame();
    const std::vector<ImDrawVert> drawn = Draw();
    ASSERT_FALSE(drawn.empty());
    const Box box = Bounds(drawn);
    // The outer bounds are compared exactly: a hole cut into the image must not move its edges.
    EXPECT_EQ(box.MinX, 0.0f);
    EXPECT_EQ(box.MinY, 0.0f);
    EXPECT_EQ(box.MaxX, 720.0f);
    EXPECT_EQ(box.MaxY, 1280.0f);
    const ImU32 solid = ImGui::ColorConvertFloat4ToU32({0.0f, 0.0f, 0.0f, 0.4f});
    for (const ImDrawVert& v : drawn) {
        // Points are sorted by their distance from the hole's centre, with a pixel of tolerance at
        // the radius of 100. There may be none inside, those on the rim have no alpha, and those
        // further out have the full colour. The soft edge is therefore not made of vertices with
        // colours in between: it is the blend across the triangles from the clear rim to the solid
        // points beyond it.
        const float away = std::hypot(v.pos.x - 300.0f, v.pos.y - 580.0f);
        if (away < 99.0f)
            ADD_FAILURE() << "a point inside the hole at " << v.pos.x << ", " << v.pos.y;
        else if (away < 101.0f)
            EXPECT_EQ(v.col >> IM_COL32_A_SHIFT, 0u) << "the hole's rim is clear";
        else
            EXPECT_EQ(v.col, solid) << "beyond its soft edge the image is its colour";
    }
    // The four corners are covered: they are points of the drawing.
    for (const ImVec2 corner : {ImVec2{0, 0}, ImVec2{720, 0}, ImVec2{0, 1280}, ImVec2{720, 1280}})
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const ImDrawVert& v) {
            return std::abs(v.pos.x - corner.x) < 0.01f && std::abs(v.pos.y - corner.y) < 0.01f;
        })) << corner.x << ", " << corner.y;
}

TEST_F(WidgetDrawer, NothingOfAHiddenCanvasOrObjectIsDrawn)
{
    auto& image = Add<Engine::Image>("Panel", {360, 640}, {200, 200});
    image.Color = {1, 0, 0, 1};
    runtime.RunFrame();
    // Shows that the panel does draw while everything is on, so the empty lists further down can
    // be put down to the hiding.
    EXPECT_FALSE(Draw().empty());

    canvas->SetEnabled(false);
    runtime.RunFrame();
    EXPECT_TRUE(Draw().empty());

    // The canvas is switched on again first, so that this time the inactive object is the one
    // reason for an empty list.
    canvas->SetEnabled(true);
    image.Object().SetActive(false);
    runtime.RunFrame();
    EXPECT_TRUE(Draw().empty());
}

TEST_F(WidgetDrawer, AClearImageDrawsNothingButItsChildrenStillShow)
{
    // The game screen is a transparent full-screen frame holding the buttons.
    auto& frame = Add<Engine::Image>("Frame", {360, 640}, {720, 1280});
    // The frame must add no vertices at all, not even clear ones: they would stretch the bounds to
    // 0..720 and fail the checks on the button's edges.
    frame.Color = {0, 0, 0, 0};
    auto& button = Add<Engine::Button>("Restart", {0, 0}, {150, 150}, &frame.Object());
    // Centred on a full screen parent, the button stands around (360, 640) and its 150 pixel
    // square covers x 285..435 and y 565..715. The allowance below it is larger, 24 against 16,
    // because the shadow falls downwards.
    button.Anchor = {0.5f, 0.5f};
    button.Icon = "restart";
    runtime.RunFrame();
    const std::vector<ImDrawVert> drawn = Draw();
    ASSERT_FALSE(drawn.empty());
    // Everything drawn belongs to the button: nothing but its soft shadow reaches past it.
    const Box box = Bounds(drawn);
    EXPECT_GE(box.MinX, 285.0f - 16.0f);
    EXPECT_LE(box.MaxX, 435.0f + 16.0f);
    EXPECT_GE(box.MinY, 565.0f - 16.0f);
    EXPECT_LE(box.MaxY, 715.0f + 24.0f);
}

TEST_F(WidgetDrawer, AHigherSortOrderIsDrawnOverALowerOne)
{
    auto& top = Add<Engine::Image>("On top", {360, 640}, {200, 200});
    top.Color = {1, 0, 0, 1};
    // The red canvas was created first, so painting in order of creation would leave blue on top.
    // Sort order 5 against 1 has to turn that round.
    canvas->SortOrder = 5;
    Engine::SceneObject& lowerObject = runtime.CreateObject("Lower canvas");
    lowerObject.AddComponent<Engine::Canvas>().SortOrder = 1;
    auto& below = runtime.CreateObject("Below", &lowerObject).AddComponent<Engine::Image>();
    below.Anchor = {0, 0};
    below.Offset = {360, 640};
    below.Size = {200, 200};
    below.Color = {0, 0, 1, 1};
    runtime.RunFrame();
    const std::vector<ImDrawVert> drawn = Draw();
    ASSERT_FALSE(drawn.empty());
    // Later vertices are painted over earlier ones: red must come last. (Each shape's edge has
    // a transparent fringe for anti-aliasing; only opaque vertices say whose colour it is.)
    std::vector<ImU32> opaque;
    for (const ImDrawVert& v : drawn)
        if (((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF)
            opaque.push_back(v.col);
    ASSERT_FALSE(opaque.empty());
    EXPECT_EQ(opaque.front(), IM_COL32(0, 0, 255, 255));
    EXPECT_EQ(opaque.back(), IM_COL32(255, 0, 0, 255));
}

TEST_F(WidgetDrawer, AHeldButtonSinksIn)
{
    auto& button = Add<Engine::Button>("Next", {360, 640}, {420, 150});
    button.Label = "Next level";
    button.Icon = "next";
    runtime.RunFrame();
    // Taken before the press, as the reference for the size and place of the untouched button.
    const Box resting = Bounds(Draw());

    input.Press({360, 640});
    runtime.RunFrame();
    ASSERT_TRUE(button.Pressed());
    const Box held = Bounds(Draw());
    EXPECT_LT(held.MaxX - held.MinX, resting.MaxX - resting.MinX);
    // ImGui's y grows downwards, so a larger MinY means that the top edge has come down, while the
    // check before it says that the button got narrower.
    EXPECT_GT(held.MinY, resting.MinY);
}

TEST_F(WidgetDrawer, AGreyedOutButtonIsFainter)
{
    auto& button = Add<Engine::Button>("Skip", {360, 640}, {300, 120});
    button.Label = "Skip";
    runtime.RunFrame();
    // Adds up the alpha of all vertices. Greying out is expected to fade the colours, so a lower
    // sum stands for a fainter button, wherever in it the fading happens.
    auto alphaSum = [](const std::vector<ImDrawVert>& vertices) {
        double sum = 0.0;
        for (const ImDrawVert& v : vertices)
            sum += (v.col >> IM_COL32_A_SHIFT) & 0xFF;
        return sum;
    };
    const double active = alphaSum(Draw());
    // No runtime frame is needed in between, since the drawer reads Interactable when it draws.
    button.Interactable = false;
    const double greyed = alphaSum(Draw());
    EXPECT_LT(greyed, active * 0.6);
}

TEST_F(WidgetDrawer, ATintsAlphaFadesTheWholeButtonItsLabelAndIconToo)
{
    // How a button fades in: every part of it, not the panel alone under a solid label.
    auto& button = Add<Engine::Button>("Next", {360, 640}, {420, 150});
    button.Label = "Next level";
    button.Icon = "next";
    runtime.RunFrame();
    // Takes the strongest alpha of any vertex, so a single part left solid, such as the label, is
    // enough to show up as 255.
    auto strongest = [](const std::vector<ImDrawVert>& vertices) {
        unsigned alpha = 0;
        for (const ImDrawVert& v : vertices)
            alpha = std::max(alpha, static_cast<unsigned>((v.col >> IM_COL32_A_SHIFT) & 0xFF));
        return alpha;
    };
    ASSERT_EQ(strongest(Draw()), 255u);
    button.Tint.a = 0.5f;
    // Half of 255 is 127.5, and 128 allows for rounding up.
    EXPECT_LE(strongest(Draw()), 128u);
    button.Tint.a = 0.0f;
    // At zero alpha the button is left out altogether instead of being recorded with clear
    // vertices.
    EXPECT_TRUE(Draw().empty());
}

struct FillCase {
    const char* Name;
    Vector2 Size;
    Engine::Color Tint;
    ImU32 Fill; // the panel's colour, opaque
};

std::ostream& operator<<(std::ostream& out, const FillCase& c) { return out << c.Name; }

class WidgetDrawerButtonFill : public WidgetDrawer, public ::testing::WithParamInterface<FillCase> {};

TEST_P(WidgetDrawerButtonFill, WideButtonsAreTheCallToActionAndATintRecoloursAny)
{
    // A white tint leaves the choice of colour to the shape: 150 x 150 gets the panel colour and
    // 420 x 150 the accent. Another tint replaces either of them, so red gives a red panel on the
    // square as well.
    const FillCase& c = GetParam();
    auto& button = Add<Engine::Button>("Button", {360, 640}, c.Size);
    button.Label = "Go";
    button.Tint = c.Tint;
    runtime.RunFrame();
    const std::vector<ImDrawVert> drawn = Draw();
    // One vertex of exactly this colour is enough. The label, the shadow and the clear fringe have
    // vertices of their own, so asking it of all of them would fail.
    const bool found = std::any_of(drawn.begin(), drawn.end(), [&](const ImDrawVert& v) { return v.col == c.Fill; });
    EXPECT_TRUE(found) << "no part of the button has its panel colour";
}

// The default look, from which the cases take their expected panel and accent colours, so they
// follow a change of the defaults. ColorConvertFloat4ToU32 needs no ImGui context, which lets the
// cases call it outside a test body.
const Engine::Backends::WidgetLook HouseLook;

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetDrawerButtonFill,
    ::testing::Values(
        FillCase{"SquareIsADarkPanel", {150, 150}, {1, 1, 1, 1}, ImGui::ColorConvertFloat4ToU32(HouseLook.Panel)},
        FillCase{"WideIsTheAccent", {420, 150}, {1, 1, 1, 1},
                 ImGui::ColorConvertFloat4ToU32(HouseLook.Accent)},
        FillCase{"TintedSquareTakesItsTint", {150, 150}, {1, 0, 0, 1}, IM_COL32(255, 0, 0, 255)},
        FillCase{"TintedWideTakesItsTint", {420, 150}, {0, 0, 1, 1}, IM_COL32(0, 0, 255, 255)}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(WidgetDrawer, ATextFieldTakesTypedTextAndEndsItsEditOnEnterInTheNextUiStep)
{
    auto& field = Add<Engine::TextInput>("Level", {360, 640}, {400, 80});
    field.Value = "1";
    std::vector<std::string> ended;
    std::vector<std::string> changed;
    field.OnEndEdit.AddListener([&](std::string text) { ended.push_back(std::move(text)); });
    field.OnValueChanged.AddListener([&](std::string text) { changed.push_back(std::move(text)); });

    ASSERT_TRUE(StartEditing(field, {360, 640}));

    // The character waits in ImGui's queue until the field reads it in the next Draw. The drawer
    // must not call listeners at that point, hence the check that nothing was raised before
    // RunFrame.
    ImGui::GetIO().AddInputCharactersUTF8("2");
    Draw();
    EXPECT_TRUE(changed.empty()) << "raised while drawing";
    runtime.RunFrame();
    ImGui::GetIO().AddInputCharactersUTF8("3");
    Draw();
    runtime.RunFrame();
    EXPECT_EQ(field.Value, "123");
    // The field began with "1" and typing goes on at its end, so each step reports the whole text
    // so far and not just the new character.
    EXPECT_EQ(changed, (std::vector<std::string>{"12", "123"})) << "one change per keystroke";
    EXPECT_TRUE(ended.empty()) << "typing is not the end of the edit";

    // Slot 13 is the one mapped to Enter in ImGuiFrames. It is down for one drawing and let go
    // straight after, so later frames do not see the key as still held.
    ImGui::GetIO().KeysDown[13] = true;
    Draw();
    ImGui::GetIO().KeysDown[13] = false;
    EXPECT_TRUE(ended.empty()) << "raised while drawing";
    runtime.RunFrame();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "123");
    EXPECT_FALSE(field.Focused());
    // The drawer notices that the field has lost its focus when it next draws, so EditingText is
    // asked after one more Draw.
    Draw();
    EXPECT_FALSE(drawer.EditingText());
}

TEST_F(WidgetDrawer, ATextFieldRewrittenByItsListenerWhileTypingShowsAndKeepsTheRewrittenText)
{
    auto& field = Add<Engine::TextInput>("Speed", {360, 640}, {400, 80});
    field.Value = "7";
    // A listener that keeps the text in a canonical form: "7.0" becomes "7".
    field.OnValueChanged.AddListener([&](const std::string& text) {
        // Cuts one trailing '0' or '.', so "7." goes back to "7". The size test spares a text of a
        // single character, which would otherwise become empty.
        if (text.size() > 1 && (text.back() == '0' || text.back() == '.'))
            field.SetText(text.substr(0, text.size() - 1));
    });
    ASSERT_TRUE(StartEditing(field, {360, 640}));
    ImGui::GetIO().AddInputCharactersUTF8(".");
    Draw();
    runtime.RunFrame();
    EXPECT_EQ(field.Value, "7");
    Draw(); // the edit takes the listener's text over
    ImGui::GetIO().AddInputCharactersUTF8("5");
    Draw();
    runtime.RunFrame();
    // An edit that kept its own copy of the text would have gone on from "7." and ended up as
    // "7.5".
    EXPECT_EQ(field.Value, "75") << "typing goes on from the rewritten text, cursor at its end";
}

TEST_F(WidgetDrawer, ATextFieldLosingFocusToAPressElsewhereEndsItsEditWithWhatWasTyped)
{
    auto& field = Add<Engine::TextInput>("Name", {360, 640}, {400, 80});
    std::vector<std::string> ended;
    field.OnEndEdit.AddListener([&](std::string text) { ended.push_back(std::move(text)); });
    ASSERT_TRUE(StartEditing(field, {360, 640}));
    ImGui::GetIO().AddInputCharactersUTF8("ok");
    Draw();

    // The point lies outside the field, which covers x 160..560 and y 600..680. The end then takes
    // three steps: this frame takes the focus away, the next Draw finds the edit abandoned, and
    // the frame after that raises OnEndEdit once, with "ok".
    input.Press({100, 100});
    runtime.RunFrame();
    EXPECT_FALSE(field.Focused());
    Draw();
    runtime.RunFrame();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "ok");
}

// --- The key of a frame's widgets -------------------------------------------------------------

// One widget of each kind the drawer draws, apart from each other on the screen.
struct Shown {
    // Plain pointers to components that belong to the runtime's objects. They are good for as long
    // as the fixture's runtime keeps those objects.
    Engine::Button* Button;
    Engine::Text* Label;
    Engine::Image* Image;
    Engine::Toggle* Toggle;
    Engine::SliderWidget* Slider;
    Engine::TextInput* Field;
};

struct KeyCase {
    const char* Name;
    // Gets the widgets, the input and the runtime, so a case can alter a widget, move the pointer
    // or turn the screen. The test runs a frame afterwards, so the change itself need not.
    std::function<void(Shown&, Engine::InjectedInput&, Engine::Runtime&)> Change;
    bool Drawn; // the change shows: the key must change with it, and must not otherwise
    // The change is idle motion (a pulse): the key's idle part moves and its still part not;
    // any other change that shows moves the still part.
    bool IdleOnly = false;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.Name; }

class WidgetDrawerKey : public WidgetDrawer, public ::testing::WithParamInterface<KeyCase> {
protected:
    Shown Place()
    {
        Shown shown{};
        shown.Button = &Add<Engine::Button>("Play", {360, 1100}, {300, 120});
        shown.Button->Label = "Play";
        shown.Button->Icon = "next";
        shown.Label = &Add<Engine::Text>("Goal", {360, 900}, {400, 60});
        shown.Label->Value = "Make 32";
        shown.Label->FontSize = 40.0f; // above the least size a text is drawn at, as is the change below
        shown.Image = &Add<Engine::Image>("Card", {200, 700}, {150, 150});
        shown.Image->Color = {1, 0, 0, 1};
        shown.Toggle = &Add<Engine::Toggle>("Sound", {520, 700}, {120, 60});
        shown.Slider = &Add<Engine::SliderWidget>("Volume", {360, 500}, {400, 60});
        shown.Slider->Value = 0.25f;
        shown.Field = &Add<Engine::TextInput>("Name", {360, 300}, {400, 80});
        // The field holds no text, so the placeholder is what it shows, and the FieldPlaceholder
        // case depends on that.
        shown.Field->Placeholder = "Your name";
        return shown;
    }
};

bool SameVertices(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    // The sizes are compared first because this form of std::equal takes the second range to be as
    // long as the first. Texture coordinates count as well: in a font of fixed width "Make 32" and
    // "Make 64" put their vertices in the same places and differ in the glyphs they sample.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const ImDrawVert& x, const ImDrawVert& y) {
               return x.pos.x == y.pos.x && x.pos.y == y.pos.y && x.uv.x == y.uv.x && x.uv.y == y.uv.y && x.col == y.col;
           });
}

TEST_P(WidgetDrawerKey, ChangesWithWhatTheWidgetsDrawAndWithNothingElse)
{
    Shown shown = Place();
    // Places the pointer at a known spot before the first key is taken. A hover that differed
    // between the two drawings would change the key for a reason that is not the case's own.
    input.Release({20, 20}); // the pointer rests on no widget
    runtime.RunFrame();
    // Prepare works out the key of the widgets as they are now, and StillKey and IdleKey are read
    // right after it so that all three describe the same state.
    const std::uint64_t before = drawer.Prepare(runtime);
    const std::uint64_t stillBefore = drawer.StillKey();
    const std::uint64_t idleBefore = drawer.IdleKey();
    const std::vector<ImDrawVert> drawnBefore = Draw();
    ASSERT_FALSE(drawnBefore.empty());

    GetParam().Change(shown, input, runtime);
    runtime.RunFrame();
    const std::uint64_t after = drawer.Prepare(runtime);
    const std::uint64_t stillAfter = drawer.StillKey();
    const std::uint64_t idleAfter = drawer.IdleKey();
    const std::vector<ImDrawVert> drawnAfter = Draw();
    // The vertices are the yardstick: whether a change shows is measured here, so a case with a
    // wrong Drawn value fails at this line and not as a puzzling key mismatch.
    EXPECT_EQ(!SameVertices(drawnBefore, drawnAfter), GetParam().Drawn) << "the case itself is not what it says";
    EXPECT_EQ(after != before, GetParam().Drawn);
    // Three outcomes are possible. ButtonLabel moves the whole key and its still part,
    // ButtonSwells moves the whole key and its idle part, and NothingHappens leaves all three as
    // they were.
    EXPECT_EQ(stillAfter != stillBefore, GetParam().Drawn && !GetParam().IdleOnly);
    EXPECT_EQ(idleAfter != idleBefore, GetParam().IdleOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetDrawerKey,
    ::testing::Values(
        KeyCase{"NothingHappens", [](Shown&, Engine::InjectedInput&, Engine::Runtime&) {}, false},
        KeyCase{"AnObjectIsRenamed", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Label->Object().SetName("Aim"); },
                false},
        KeyCase{"AButtonGetsAListener",
                [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->OnClick.AddListener([] {}); }, false},
        KeyCase{"ButtonLabel", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Label = "Stop"; }, true},
        KeyCase{"ButtonIcon", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Icon = "restart"; }, true},
        KeyCase{"ButtonTint", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Tint = {1, 0, 0, 1}; }, true},
        KeyCase{"ButtonGreyedOut", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Interactable = false; },
                true},
        KeyCase{"ButtonSwells", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Swell = 1.1f; }, true,
                true},
        KeyCase{"ButtonHeld", [](Shown&, Engine::InjectedInput& in, Engine::Runtime&) { in.Press({360, 1100}); }, true},
        KeyCase{"ButtonHovered", [](Shown&, Engine::InjectedInput& in, Engine::Runtime&) { in.Release({360, 1100}); }, true},
        KeyCase{"ButtonMoved", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Button->Offset.x += 10.0f; }, true},
        KeyCase{"TextValue", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Label->Value = "Make 64"; }, true},
        KeyCase{"TextColor", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Label->Color = {1, 1, 0, 1}; }, true},
        KeyCase{"TextSize", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Label->FontSize = 30.0f; }, true},
        KeyCase{"TextAlign", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Label->Align = "left"; }, true},
        KeyCase{"ImageColor", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Image->Color = {0, 0, 1, 1}; }, true},
        KeyCase{"ImageHole", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Image->HoleRadius = 30.0f; }, true},
        KeyCase{"TextWraps",
                [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) {
                    // At 40 pixels this is far too long for one line of the 400 pixel box, so the
                    // layout of the text changes along with its wording.
                    s.Label->Value = "Make 32 with the cube of yours on the left";
                },
                true},
        KeyCase{"ImageSwells",
                [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) {
                    // Growth through the transform counts as a still change, as IdleOnly stays
                    // false. The button's Swell also changes its size on screen but belongs to the
                    // idle part of the key.
                    s.Image->Object().GetTransform().LocalScale = {1.2f, 1.2f, 1.0f};
                },
                true},
        KeyCase{"ImageHidden", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Image->Object().SetActive(false); },
                true},
        KeyCase{"ToggleOn", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Toggle->SetIsOn(true); }, true},
        KeyCase{"ToggleGreyedOut", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Toggle->Interactable = false; },
                true},
        KeyCase{"SliderValue", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Slider->SetValue(0.75f); }, true},
        KeyCase{"SliderRange", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Slider->MaxValue = 2.0f; }, true},
        KeyCase{"SliderGreyedOut", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Slider->Interactable = false; },
                true},
        KeyCase{"FieldText", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Field->SetText("Ada"); }, true},
        KeyCase{"FieldPlaceholder", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Field->Placeholder = "Name"; },
                true},
        KeyCase{"FieldGreyedOut", [](Shown& s, Engine::InjectedInput&, Engine::Runtime&) { s.Field->Interactable = false; },
                true},
        KeyCase{"ScreenTurned",
                [](Shown&, Engine::InjectedInput&, Engine::Runtime& r) { r.GetPlatform().ScreenSize = {1280, 720}; }, true}),
    [](const auto& test) { return std::string(test.param.Name); });

// --- Fitting a text into its box ------------------------------------------------------------------

// The one rule for a text too big for its box: its own size on one line, else wrapped at its
// spaces, else smaller (wrapped again) down to the floor, where what is left over is reported.
TEST(FitText, WrapsThenShrinksDownToTheFloorAndSaysWhenEvenThatDoesNotFit)
{
    ImGuiFrames frames({400.0f, 400.0f});
    ImFont& font = *frames.Fonts.Entries.front().Font;
    // Measures on one line: no maximum width, and a wrap width of 0 turns wrapping off. It needs
    // the font alone, so no frame has to be open.
    auto width = [&font](float size, const char* text) { return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text).x; };
    // The boxes below are fractions of measured widths, so the cases do not depend on how wide
    // this font's letters are.
    const float oneLine = width(30.0f, "Win level 6 first");
    struct Case {
        const char* Name;
        const char* Text;
        float Width;
        float Height;
        float Size;   // expected; 0: below 30 and at or above the floor
        std::size_t Lines;
        bool Fits;
    };
    // At 0.6 of the width the text takes two lines of 30, and 60 fits into 70. In the low box two
    // lines would need a size of 15 while one line at 0.8 of the width fits at about 24, so one
    // line wins. A word without spaces cannot wrap: at 0.7 it shrinks to about 21, and in half the
    // width it needs at size 12 it stops at that floor and is reported as not fitting.
    const Case cases[] = {
        {"fits as it is", "Win level 6 first", oneLine + 1.0f, 40.0f, 30.0f, 1, true},
        {"wraps at its own size", "Win level 6 first", oneLine * 0.6f, 70.0f, 30.0f, 2, true},
        {"too low to wrap: shrinks on one line", "Win level 6 first", oneLine * 0.8f, 30.0f, 0.0f, 1, true},
        {"one long word only shrinks", "Incomprehensibilities", width(30.0f, "Incomprehensibilities") * 0.7f, 200.0f,
         0.0f, 1, true},
        {"not even at the floor", "Incomprehensibilities", width(12.0f, "Incomprehensibilities") * 0.5f, 200.0f, 12.0f,
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Engine::Backends::FittedText fitted = Engine::Backends::FitText(font, 30.0f, 12.0f, c.Text, c.Width, c.Height);
        if (c.Size > 0.0f)
            EXPECT_FLOAT_EQ(fitted.Size, c.Size);
        else {
            EXPECT_LT(fitted.Size, 30.0f);
            EXPECT_GE(fitted.Size, 12.0f);
        }
        EXPECT_EQ(fitted.Lines.size(), c.Lines);
        EXPECT_EQ(fitted.Fits, c.Fits);
        if (c.Fits) {
            // The measured size is held against the box just for a text said to fit; one that ran
            // into the floor is wider than its box by design.
            EXPECT_LE(fitted.Width, c.Width + 0.5f);
            EXPECT_LE(fitted.Height, c.Height + 0.5f);
        }
        // Every word is kept, in order.
        std::string joined;
        // Wrapping drops the space at each break, so the lines are joined with one space again
        // before they are compared with the original.
        for (std::string_view line : fitted.Lines)
            joined += (joined.empty() ? "" : " ") + std::string(line);
        EXPECT_EQ(joined, c.Text);
    }
}

// --- Icons ------------------------------------------------------------------------------------

class Picture : public ::testing::TestWithParam<Engine::Backends::Drawing> {};

TEST_P(Picture, IsDrawnInsideItsBox)
{
    ImGuiFrames frames({400.0f, 400.0f});
    const std::vector<ImDrawVert> drawn = frames.Frame([] {
        // The arguments are the centre and the side of the box, so 100 around 200 gives the
        // 150..250 checked below.
        Engine::Backends::DrawPicture(*ImGui::GetBackgroundDrawList(), GetParam(), {200.0f, 200.0f}, 100.0f,
                                      IM_COL32_WHITE);
    });
    ASSERT_FALSE(drawn.empty());
    const Box box = Bounds(drawn);
    // The box runs 150..250; anti-aliased edges add a pixel.
    EXPECT_GE(box.MinX, 149.0f);
    EXPECT_LE(box.MaxX, 251.0f);
    EXPECT_GE(box.MinY, 149.0f);
    EXPECT_LE(box.MaxY, 251.0f);
    // And it fills a fair part of it (the bulb, the narrowest, half its width): a picture drawn
    // at a tenth of its size would pass the above.
    EXPECT_GT(box.MaxX - box.MinX, 50.0f);
    // Both directions are checked, so a picture squashed flat along one axis fails too.
    EXPECT_GT(box.MaxY - box.MinY, 50.0f);
}

// The cases come from the list of drawings itself, so one added there is tested without a change
// here.
INSTANTIATE_TEST_SUITE_P(Every, Picture, ::testing::ValuesIn(Engine::Backends::AllDrawings));

TEST(Pictures, EachDrawingIsAPictureOfItsOwn)
{
    // A table of painters out of step with the drawings would draw one picture twice.
    std::set<std::vector<std::pair<float, float>>> seen;
    for (Engine::Backends::Drawing drawing : Engine::Backends::AllDrawings) {
        // Each drawing gets a fresh context, with the same centre, size and colour. Any difference
        // between two lists of points then comes from the pictures themselves.
        ImGuiFrames frames({400.0f, 400.0f});
        const std::vector<ImDrawVert> drawn = frames.Frame([drawing] {
            Engine::Backends::DrawPicture(*ImGui::GetBackgroundDrawList(), drawing, {200.0f, 200.0f}, 100.0f,
                                          IM_COL32_WHITE);
        });
        std::vector<std::pair<float, float>> points;
        for (const ImDrawVert& v : drawn)
            points.emplace_back(v.pos.x, v.pos.y);
        // insert reports false when the same list of points is already in the set, that is when
        // two drawings came out identical.
        EXPECT_TRUE(seen.insert(points).second) << "drawing " << static_cast<int>(drawing) << " repeats another";
    }
}

TEST(IconSet, ANameDrawsTheDrawingItStandsForAndNoOtherNameDrawsAnything)
{
    const Engine::Backends::IconSet icons{{"money", Engine::Backends::Drawing::Coin},
                                          {"again", Engine::Backends::Drawing::CircularArrow}};
    // Runs the given painting in a context of its own and returns the positions alone, so two
    // results can be compared directly.
    auto draw = [](const std::function<void(ImDrawList&)>& paint) {
        ImGuiFrames frames({400.0f, 400.0f});
        std::vector<std::pair<float, float>> points;
        for (const ImDrawVert& v : frames.Frame([&] { paint(*ImGui::GetBackgroundDrawList()); }))
            points.emplace_back(v.pos.x, v.pos.y);
        return points;
    };
    // The expected picture is painted straight from the drawing, without the icon set, and the
    // named icon must match it point for point.
    const auto coin = draw([](ImDrawList& list) {
        Engine::Backends::DrawPicture(list, Engine::Backends::Drawing::Coin, {200, 200}, 100.0f, IM_COL32_WHITE);
    });
    EXPECT_EQ(draw([&](ImDrawList& list) { EXPECT_TRUE(icons.Draw(list, "money", {200, 200}, 100.0f, IM_COL32_WHITE)); }),
              coin);
    struct Case {
        const char* Name;
        float Size;
    };
    // These must all be refused: "coin" is a drawing here but not a name in the set, the empty
    // name was not added, "Money" differs in case, and the last has a known name but no size. A
    // refusal means both a false result and no vertices.
    for (const Case& c : {Case{"coin", 100.0f}, Case{"", 100.0f}, Case{"Money", 100.0f}, Case{"money", 0.0f}}) {
        const auto drawn = draw([&](ImDrawList& list) {
            EXPECT_FALSE(icons.Draw(list, c.Name, {200, 200}, c.Size, IM_COL32_WHITE)) << "'" << c.Name << "'";
        });
        EXPECT_TRUE(drawn.empty()) << "'" << c.Name << "' at " << c.Size;
    }
}

TEST(IconSet, ANameAddedAgainStandsForItsNewDrawing)
{
    Engine::Backends::IconSet icons{{"go", Engine::Backends::Drawing::BoldArrowLeft}};
    icons.Add("go", Engine::Backends::Drawing::BoldArrowRight);
    // Find gives a pointer that is null for an unknown name, so the test stops here before the
    // next line reads through it.
    ASSERT_NE(icons.Find("go"), nullptr);
    EXPECT_EQ(*icons.Find("go"), Engine::Backends::Drawing::BoldArrowRight);
    // Adding a known name replaces its drawing instead of appending a second entry.
    EXPECT_EQ(icons.Entries().size(), 1u);
}

// The icons of every button component in a scene or template file.
void CollectIcons(const nlohmann::json& node, std::set<std::string>& out)
{
    if (node.is_object()) {
        // A missing "type" reads as an empty string and so is no button. The checks on "Icon" run
        // from left to right: contains has to come before the index, because a const JSON object
        // must not be indexed with a key it lacks.
        if (node.value("type", std::string()) == "Button" && node.contains("Icon") && node["Icon"].is_string() &&
            !node["Icon"].get<std::string>().empty())
            out.insert(node["Icon"].get<std::string>());
        // The search goes on into a button's own members too, so buttons nested at any depth are
        // found. The set keeps an icon used by several of them once.
        for (auto it = node.begin(); it != node.end(); ++it)
            CollectIcons(it.value(), out);
    } else if (node.is_array()) {
        for (const auto& item : node)
            CollectIcons(item, out);
    }
}

TEST(GameIcons, EveryIconTheShippedScreensNameCanBeDrawn)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TANDREL_SOURCE_ASSETS))) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        // With exceptions switched off, a file that cannot be parsed gives a discarded value. That
        // is neither an object nor an array, so it adds no names.
        CollectIcons(nlohmann::json::parse(in, nullptr, false), names);
    }
    // With no names the loop below would have nothing to check and the test would pass without
    // testing anything.
    ASSERT_FALSE(names.empty()) << "the shipped screens name no icons at all";
    for (const std::string& name : names)
        EXPECT_TRUE(Tandrel::App::Icons().Has(name)) << "'" << name << "' has no drawing";
}

// The overlays the game builds in code rather than in a screen file: the development build's
// video and the review card.
TEST(GameIcons, EveryIconTheGamesOwnOverlaysNameCanBeDrawn)
{
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    // The platform and the simulated mode are set ahead of the wrapper and its SDK, so that both
    // are in place when those are created.
    Tandrel::Wrappers::IronSourceWrapper::DeclareAdPlatform(true);
    Tandrel::Wrappers::SetSimulatedAdMode(Tandrel::Wrappers::SimulatedAdMode::NoReward);
    Tandrel::Wrappers::IronSourceWrapper ads(Tandrel::Wrappers::MakeRewardedAdSdk());
    ads.Init("any key");
    // Gives the initialisation a second's worth of frames at 60 a second before a video is asked
    // for.
    for (int i = 0; i < 60; ++i)
        runtime.RunFrame();
    // The result of the video does not matter here; showing it is what brings up the overlay with
    // its buttons.
    ads.ShowRewarded("SkipLevel").Subscribe([](const bool&) {});
    Tandrel::SimulatedStoreReviewClient review;
    review.LaunchReviewFlow(Tandrel::ReviewInfo{});

    std::set<std::string> names;
    // The video's overlay comes from the SDK's own thread: give it real time as well as frames.
    for (int i = 0; i < 600 && names.count("close") == 0; ++i) {
        // The buttons are looked up again after each frame, since the overlays appear along the
        // way. Names are gathered over all the turns, so an icon seen once still counts if its
        // button has gone by the end.
        runtime.RunFrame();
        for (const Engine::Button* button : runtime.FindAll<Engine::Button>())
            if (!button->Icon.empty())
                names.insert(button->Icon);
        // A runtime frame may take next to no time, so without this pause the 600 turns could be
        // over before the other thread had a chance to run.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One icon stands for each overlay. Without both, the check below would pass on whatever part
    // of the buttons had turned up.
    ASSERT_TRUE(names.count("close") == 1 && names.count("star") == 1) << "the video's overlay or the card never showed";
    for (const std::string& name : names)
        EXPECT_TRUE(Tandrel::App::Icons().Has(name)) << "'" << name << "' has no drawing";
}

} // namespace
