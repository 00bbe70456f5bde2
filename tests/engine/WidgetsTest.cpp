/*
 * Checks the interface's building blocks without the pointer pass: events, layout, the controls'
 * own methods, the dispatcher in charge and reading widgets from JSON. Event tests use listeners
 * that add, remove, throw or invoke again while a call is under way. Layout tests build a runtime
 * with a chosen screen size, apply a Layout to a widget and compare its ScreenRect with a
 * worked-out rectangle. The dispatcher tests turn on the order of enabling and on which runtime is
 * alive, and the field tests go through the type registry, which RegisterEngineTypes must fill
 * first.
 */
#include "engine/Event.h"
#include "engine/Widgets.h"

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace {

using Engine::Rect;
using Engine::Vector2;
using Engine::Vector2Int;

// --- Event ------------------------------------------------------------------------------------

TEST(WidgetEvent, CallsListenersInTheOrderTheyWereAddedWithTheArguments)
{
    Engine::Event<int, std::string> event;
    std::vector<std::string> calls;
    event.AddListener([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
    event.AddListener([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
    event.Invoke(7, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x"}));
}

TEST(WidgetEvent, RemovedListenersAreNotCalledAndUnknownIdsAreIgnored)
{
    Engine::Event<> event;
    std::string calls;
    const int a = event.AddListener([&] { calls += "a"; });
    const int b = event.AddListener([&] { calls += "b"; });
    event.AddListener([&] { calls += "c"; });
    EXPECT_NE(a, b);
    // Ids are positive, which leaves -1 free to mean "no listener yet"; the tests below start
    // their id variables with it.
    EXPECT_GT(a, 0);
    event.RemoveListener(b);
    // This id is already gone and -1 was not handed out at all. Neither call may disturb the two
    // listeners that remain.
    event.RemoveListener(b);
    event.RemoveListener(-1);
    EXPECT_EQ(event.ListenerCount(), 2u);
    event.Invoke();
    EXPECT_EQ(calls, "ac");
    event.RemoveAllListeners();
    EXPECT_EQ(event.ListenerCount(), 0u);
    event.Invoke();
    EXPECT_EQ(calls, "ac");
}

TEST(WidgetEvent, AListenerRemovedDuringInvokeIsNotCalledAfterwards)
{
    Engine::Event<> event;
    std::string calls;
    int later = -1;
    event.AddListener([&] {
        calls += "a";
        // The id is read through a reference, because it is known only once the second AddListener
        // has returned.
        event.RemoveListener(later);
    });
    later = event.AddListener([&] { calls += "b"; });
    event.Invoke();
    event.Invoke();
    // The second listener is still ahead in the list when it is removed, and even the call in
    // progress must skip it. Hence two a's and no b.
    EXPECT_EQ(calls, "aa");
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(WidgetEvent, AListenerMayRemoveItselfAndStillUseWhatItCaptured)
{
    Engine::Event<> event;
    std::vector<std::string> seen;
    int self = -1;
    // Held by the listener: if removing it freed the function while it runs, the read after
    // the removal would touch freed memory.
    const std::string captured(64, 'x');
    // The string is captured by copy and so lives inside the listener; at 64 characters it is too
    // long for the small-string storage of the common libraries. The id is captured by reference,
    // since it is assigned only after AddListener returns.
    self = event.AddListener([&seen, &event, &self, captured] {
        event.RemoveListener(self);
        seen.push_back(captured);
    });
    event.AddListener([&seen] { seen.push_back("second"); });
    event.Invoke();
    event.Invoke();
    // The first listener is heard once, in the round in which it removed itself, and the second in
    // both rounds.
    EXPECT_EQ(seen, (std::vector<std::string>{captured, "second", "second"}));
}

TEST(WidgetEvent, AListenerAddedDuringInvokeWaitsForTheNextOne)
{
    Engine::Event<> event;
    std::string calls;
    bool added = false;
    event.AddListener([&] {
        calls += "a";
        if (!added) {
            added = true;
            // Enough of them that the list has to grow under the running listener.
            for (int i = 0; i < 40; ++i)
                event.AddListener([&] { calls += "n"; });
        }
    });
    event.Invoke();
    EXPECT_EQ(calls, "a");
    // The forty new listeners are counted at once, with the first one making 41, although the call
    // that was running left them out.
    EXPECT_EQ(event.ListenerCount(), 41u);
    event.Invoke();
    EXPECT_EQ(calls, "aa" + std::string(40, 'n'));
}

TEST(WidgetEvent, RemovingAllDuringInvokeStopsTheRest)
{
    Engine::Event<> event;
    std::string calls;
    event.AddListener([&] {
        calls += "a";
        // The list is emptied while its first listener is still running, so the call in progress
        // has to notice and not go on to the second.
        event.RemoveAllListeners();
    });
    event.AddListener([&] { calls += "b"; });
    event.Invoke();
    EXPECT_EQ(calls, "a");
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(WidgetEvent, ANestedInvokeSeesRemovalsOfTheOuterOne)
{
    Engine::Event<int> event;
    std::vector<std::string> calls;
    int b = -1;
    event.AddListener([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            event.RemoveListener(b);
            // Invoked again only at depth 0, so the nesting ends after one level. The removed
            // listener must be skipped twice: by this inner call, and by the outer one when it
            // carries on.
            event.Invoke(1);
        }
    });
    b = event.AddListener([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(WidgetEvent, AThrowingListenerLeavesTheEventUsable)
{
    Engine::Event<> event;
    std::string calls;
    int b = -1;
    bool thrown = false;
    event.AddListener([&] {
        calls += "a";
        // The removal comes before the throw, so it has to take full effect even though the
        // exception cuts the call short.
        event.RemoveListener(b);
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("listener failed");
        }
    });
    b = event.AddListener([&] { calls += "b"; });
    EXPECT_THROW(event.Invoke(), std::runtime_error);
    EXPECT_EQ(event.ListenerCount(), 1u);
    event.AddListener([&] { calls += "c"; });
    event.Invoke();
    // The first a is from the call that threw, the second from the one after it, which goes on to
    // the new listener. In that round the removal names an id that is already gone and does
    // nothing.
    EXPECT_EQ(calls, "aac");
}

// --- Layout -----------------------------------------------------------------------------------

struct Layout {
    // The defaults describe a 100 x 100 box in the middle of its frame, in reference pixels. The
    // tables fill these members by position: anchor, pivot, offset, size. A size of 0 stretches
    // the widget along that axis.
    Vector2 Anchor{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 Offset{0.0f, 0.0f};
    Vector2 Size{100.0f, 100.0f};
};

void Apply(Engine::Widget& widget, const Layout& layout)
{
    widget.Anchor = layout.Anchor;
    widget.Pivot = layout.Pivot;
    widget.Offset = layout.Offset;
    widget.Size = layout.Size;
}

// Compares within a thousandth of a pixel, which leaves room for the float rounding that scaling
// brings.
void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
    EXPECT_NEAR(actual.Width, expected.Width, 1e-3f);
    EXPECT_NEAR(actual.Height, expected.Height, 1e-3f);
}

Engine::RuntimeOptions ScreenOf(Vector2Int size)
{
    Engine::RuntimeOptions options;
    options.Facts.ScreenSize = size;
    return options;
}

struct RectCase {
    const char* Name;
    Vector2Int Screen;
    Layout Widget;
    Rect Expected;
};

// In a 1280 x 720 window the scale is 720 / 1280 = 0.5625 and the column is 405 wide. A widget
// stretched across, or as wide as the column at 720 reference pixels, is spread over all 1280. One
// of 700 stays in the column at 393.75.
TEST(WidgetRect, PlacesAWidgetOnTheScreen)
{
    // The scale is the smaller of width / 720 and height / 1280, so 1440 x 1280 gives min(2, 1) =
    // 1. A position is the anchor point plus the scaled offset minus the pivot's share of the
    // scaled size. For "top-left corner at 1.5", x = 0 + 30 and y = 1920 - 45 - 120 = 1755.
    const RectCase cases[] = {
        {"reference screen, centred", {720, 1280}, {}, {310, 590, 100, 100}},
        {"1080x1920 scales by 1.5", {1080, 1920}, {}, {465, 885, 150, 150}},
        {"wider than the reference scales by the height", {1440, 1280}, {}, {670, 590, 100, 100}},
        {"top-left corner on a tall screen", {720, 1560}, {{0, 1}, {0, 1}, {20, -30}, {200, 80}},
         {20, 1450, 200, 80}},
        {"top-left corner at 1.5", {1080, 1920}, {{0, 1}, {0, 1}, {20, -30}, {200, 80}}, {30, 1755, 300, 120}},
        {"bottom-right corner", {720, 1280}, {{1, 0}, {1, 0}, {-10, 10}, {50, 50}}, {660, 10, 50, 50}},
        {"pivot off the anchor point", {720, 1280}, {{0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}}, {360, 640, 100, 100}},
        {"stretched both ways fills a tall screen", {720, 1560}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {0, 0, 720, 1560}},
        {"stretched across the bottom", {1080, 1920}, {{0.5f, 0}, {0.5f, 0}, {0, 0}, {0, 200}}, {0, 0, 1080, 300}},
        {"stretched upright, offset scaled", {1080, 1920}, {{0, 0.5f}, {0, 0.5f}, {10, 0}, {80, 0}}, {15, 0, 120, 1920}},
        // A landscape window lays the interface out in its middle 9:16 column, x 437..842.
        {"top-left corner of the column of a landscape window", {1280, 720}, {{0, 1}, {0, 1}, {20, -30}, {200, 80}},
         {448.25f, 658.125f, 112.5f, 45}},
        {"stretched across the bottom spans the window's width", {1280, 720}, {{0.5f, 0}, {0.5f, 0}, {0, 0}, {0, 200}},
         {0, 0, 1280, 112.5f}},
        {"stretched both ways, a backdrop covers the whole window", {1280, 720}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {0, 0, 1280, 720}},
        {"as wide as the column but not as tall spans the window's width only", {1280, 720},
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 1000}}, {0, 78.75f, 1280, 562.5f}},
        {"a backdrop hanging from the top past the bottom", {1280, 720}, {{0.5f, 1}, {0.5f, 1}, {0, -250}, {0, 4000}},
         {0, -1670.625f, 1280, 2250}},
        {"narrower than the column stays in it", {1280, 720}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 1280}},
         {442.625f, 0, 393.75f, 720}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own runtime, as the screen size is handed over in the options when
        // it is built.
        Engine::Runtime runtime(ScreenOf(c.Screen));
        auto& widget = runtime.CreateObject("w").AddComponent<Engine::Image>();
        Apply(widget, c.Widget);
        ExpectRect(widget.ScreenRect(), c.Expected);
    }
}

struct NestedCase {
    const char* Name;
    Vector2Int Screen;
    Layout Parent;
    bool PlainObjectBetween;
    Layout Child;
    Rect Expected;
};

TEST(WidgetRect, NestsInsideTheNearestAncestorWidget)
{
    // The parent sits at {150, 300, 600, 450} on 1080x1920 and {100, 200, 400, 300} on 720x1560.
    const Layout parent{{0, 0}, {0, 0}, {100, 200}, {400, 300}};
    // Child sizes scale with the screen, not with the parent. On 1080 x 1920 a 100 x 50 child
    // becomes 150 x 75, and the parent's top-right corner is at (750, 750), so the child starts at
    // (600, 675). In the centred case the parent's middle is (300, 350); the offset moves it to
    // (310, 340), and half the size off gives (290, 330).
    const NestedCase cases[] = {
        {"top-right corner of the parent", {1080, 1920}, parent, false,
         {{1, 1}, {1, 1}, {0, 0}, {100, 50}}, {600, 675, 150, 75}},
        {"a plain object in between passes the rectangle on", {1080, 1920}, parent, true,
         {{1, 1}, {1, 1}, {0, 0}, {100, 50}}, {600, 675, 150, 75}},
        {"stretched child fills the parent", {1080, 1920}, parent, false,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {150, 300, 600, 450}},
        {"centre of the parent, offset", {720, 1560}, parent, false,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {10, -10}, {40, 20}}, {290, 330, 40, 20}},
        {"under a stretched parent, as if on the screen", {720, 1560}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         false, {{0, 1}, {0, 1}, {0, 0}, {10, 10}}, {0, 1550, 10, 10}},
        // The backdrop shows across the window, but what it holds stays in the column.
        {"under a backdrop of a landscape window, in the column", {1280, 720},
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false, {{0, 1}, {0, 1}, {0, 0}, {10, 10}},
         {437, 714.375f, 5.625f, 5.625f}},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Runtime runtime(ScreenOf(c.Screen));
        Engine::SceneObject& outer = runtime.CreateObject("parent");
        Apply(outer.AddComponent<Engine::Image>(), c.Parent);
        // The object placed between has no widget of its own, so the child's search for a frame
        // has to go past it to the parent.
        Engine::SceneObject* holder = &outer;
        if (c.PlainObjectBetween)
            holder = &runtime.CreateObject("group", &outer);
        auto& child = runtime.CreateObject("child", holder).AddComponent<Engine::Text>();
        Apply(child, c.Child);
        ExpectRect(child.ScreenRect(), c.Expected);
    }
}

TEST(WidgetRect, TheFirstWidgetOfAnObjectFramesItsChildren)
{
    Engine::Runtime runtime(ScreenOf({720, 1280}));
    Engine::SceneObject& panel = runtime.CreateObject("panel");
    auto& frame = panel.AddComponent<Engine::Image>();
    Apply(frame, {{0, 0}, {0, 0}, {0, 0}, {200, 200}});
    // A second widget on the same object lays out beside the first, not inside it.
    auto& second = panel.AddComponent<Engine::Text>();
    Apply(second, {{1, 1}, {1, 1}, {0, 0}, {50, 50}});
    auto& child = runtime.CreateObject("child", &panel).AddComponent<Engine::Image>();
    Apply(child, {{1, 1}, {1, 1}, {0, 0}, {50, 50}});
    // The second widget is anchored to the screen's corner: 720 - 50 = 670 and 1280 - 50 = 1230.
    // The child is anchored to the first widget, whose corner is at (200, 200), and so starts at
    // (150, 150).
    ExpectRect(second.ScreenRect(), {670, 1230, 50, 50});
    ExpectRect(child.ScreenRect(), {150, 150, 50, 50});
}

TEST(WidgetRect, TheGameAreaIsTheWholeOfAPortraitScreenAndAColumnOfAWiderOne)
{
    struct AreaCase {
        Vector2Int Screen;
        Rect Expected;
    };
    // On a screen wider than 9:16 the width is height * 9 / 16, rounded to a whole pixel, and the
    // left edge is half of what remains with the fraction dropped. For 1280 x 720 that is 405 and
    // 875 / 2 = 437.5, so 437; for 10 x 16 it is 9 and 0. A negative side counts as 0.
    const AreaCase cases[] = {
        {{720, 1280}, {0, 0, 720, 1280}},    // exactly 9:16
        {{1080, 2340}, {0, 0, 1080, 2340}},  // taller: the board keeps fitting its width
        {{1280, 720}, {437, 0, 405, 720}},   // landscape: 405 wide, centred on whole pixels
        {{800, 900}, {147, 0, 506, 900}},    // 506.25 rounds to 506
        {{10, 16}, {0, 0, 9, 16}},           // a pixel too wide
        {{1, 1}, {0, 0, 1, 1}},              // never narrower than a pixel rounds to
        {{0, 0}, {0, 0, 0, 0}},              // no window yet
        {{-5, 100}, {0, 0, 0, 100}},
        {{16384, 16384}, {3584, 0, 9216, 16384}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Screen.x << "x" << c.Screen.y);
        ExpectRect(Engine::GameArea(c.Screen), c.Expected);
    }
}

TEST(WidgetRect, TheInterfaceKeepsClearOfTheSafeInsetsWhileABackdropStillFillsTheScreen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FrameCase {
        const char* Name;
        Vector2Int Screen;
        Engine::ScreenInsets Insets; // left, right, top, bottom
        Rect Area;
        float Scale;
        Rect TopLeftButton; // 200 x 80 reference pixels in the top-left corner
    };
    // The insets cut into the game's area, and the scale is the smaller of its width / 720 and
    // height / 1280. Sideways, the column starts at 866, well past the inset of 132, so just the
    // bottom one cuts: 1080 - 63 = 1017. The width would allow 608 / 720, about 0.84, so the
    // height decides with about 0.79.
    const FrameCase cases[] = {
        {"no insets", {720, 1280}, {}, {0, 0, 720, 1280}, 1.0f, {0, 1200, 200, 80}},
        {"a notch over a tall phone", {1080, 2340}, {0, 0, 132, 63}, {0, 63, 1080, 2145}, 1.5f,
         {0, 2088, 300, 120}},
        {"a short safe height scales down", {720, 1280}, {0, 0, 128, 0}, {0, 0, 720, 1152}, 0.9f,
         {0, 1080, 180, 72}},
        // The column of a phone turned sideways is already clear of the notch at its side.
        {"sideways, the column clears the notch", {2340, 1080}, {132, 0, 0, 63}, {866, 63, 608, 1017},
         1017.0f / 1280.0f, {866, 1016.4375f, 158.90625f, 63.5625f}},
        {"an unmeasurable inset is none", {720, 1280}, {nan, nan, nan, nan}, {0, 0, 720, 1280}, 1.0f,
         {0, 1200, 200, 80}},
        {"insets wider than the screen leave nothing", {720, 1280}, {500, 500, 0, 0}, {500, 0, 0, 1280}, 0.0f,
         {0, 1280, 720, 0}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::RuntimeOptions options = ScreenOf(c.Screen);
        options.Facts.SafeInsets = c.Insets;
        Engine::Runtime runtime(std::move(options));
        // The frame is worked out from the platform alone, before there is a widget to ask.
        const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(runtime.GetPlatform());
        ExpectRect(frame.Area, c.Area);
        EXPECT_NEAR(frame.Scale, c.Scale, 1e-4f);
        auto& button = runtime.CreateObject("corner").AddComponent<Engine::Image>();
        // Where the insets leave no width, the scale is 0 and so is the button's size. A width of
        // 0 is then as wide as the area, which spreads the button over the window's 720 pixels at
        // height 0.
        Apply(button, {{0, 1}, {0, 1}, {0, 0}, {200, 80}});
        ExpectRect(button.ScreenRect(), c.TopLeftButton);
        auto& backdrop = runtime.CreateObject("dim").AddComponent<Engine::Image>();
        Apply(backdrop, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        // A widget stretched both ways ignores the insets as well as the column, so the whole
        // screen is expected in each case.
        ExpectRect(backdrop.ScreenRect(),
                   {0, 0, static_cast<float>(c.Screen.x), static_cast<float>(c.Screen.y)});
    }
}

TEST(WidgetRect, ContainsItsLeftAndBottomEdgesButNotItsRightAndTop)
{
    // The right edge is at 10 + 30 = 40 and the top at 20 + 40 = 60. Leaving both out means a
    // point on the border of two adjoining rectangles belongs to one of them, not both.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.Contains({40, 30}));
    EXPECT_FALSE(r.Contains({20, 60}));
    EXPECT_FALSE(r.Contains({9.9f, 30}));
    EXPECT_FALSE(r.Contains({20, 19.9f}));
}

// --- Controls ---------------------------------------------------------------------------------

class WidgetControls : public ::testing::Test {
protected:
    WidgetControls() : runtime(Engine::RuntimeOptions{}) {}
    Engine::Runtime runtime;
};

TEST_F(WidgetControls, AButtonClicksOnlyWhenItCanBeUsed)
{
    struct Case {
        const char* Name;
        bool Interactable;
        bool Active;
        bool Enabled;
        int Clicks;
    };
    const Case cases[] = {
        {"usable", true, true, true, 1},
        {"not interactable", false, true, true, 0},
        {"inactive object", true, false, true, 0},
        {"disabled component", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::SceneObject& parent = runtime.CreateObject("parent");
        auto& button = runtime.CreateObject("button", &parent).AddComponent<Engine::Button>();
        int clicks = 0;
        button.OnClick.AddListener([&] { ++clicks; });
        button.Interactable = c.Interactable;
        button.SetEnabled(c.Enabled);
        // Inactive through the parent: the object's own flag stays on.
        parent.SetActive(c.Active);
        // Called directly with no pointer pass in between, so Click itself has to check that the
        // button can be used.
        button.Click();
        EXPECT_EQ(clicks, c.Clicks);
    }
}

TEST_F(WidgetControls, AButtonAskedToGoAwayNoLongerClicks)
{
    auto& button = runtime.CreateObject("button").AddComponent<Engine::Button>();
    int clicks = 0;
    button.OnClick.AddListener([&] { ++clicks; });
    // No frame runs after this, so the component still exists and the reference is good; Click has
    // to respect the request before the removal takes place.
    runtime.Destroy(button);
    button.Click();
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetControls, AToggleRaisesItsEventOnlyOnAChange)
{
    auto& toggle = runtime.CreateObject("toggle").AddComponent<Engine::Toggle>();
    std::vector<bool> raised;
    toggle.OnValueChanged.AddListener([&](bool on) { raised.push_back(on); });
    // A new toggle is off, so this is no change. Of the four calls, the second and the last raise
    // the event.
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    toggle.SetIsOn(false);
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle.IsOn());
}

TEST_F(WidgetControls, ASliderKeepsItsValueInRangeAndRaisesOnAChange)
{
    struct Case {
        const char* Name;
        float Min, Max, Start, Set;
        float Expected;
        bool Raised;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value is clamped first and compared afterwards: 3 in a range of 0..1 becomes 1, which
    // the slider already holds, so nothing is raised. A range given as 10..0 works as 0..10, and a
    // value that is not a number is dropped.
    const Case cases[] = {
        {"inside", 0, 1, 0, 0.25f, 0.25f, true},
        {"same value", 0, 1, 0.5f, 0.5f, 0.5f, false},
        {"above", 0, 10, 2, 12, 10, true},
        {"below", -5, 5, 0, -9, -5, true},
        {"already at the clamp", 0, 1, 1, 3, 1, false},
        {"reversed range", 10, 0, 5, 20, 10, true},
        {"not a number", 0, 1, 0.5f, nan, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& slider = runtime.CreateObject("slider").AddComponent<Engine::SliderWidget>();
        slider.MinValue = c.Min;
        slider.MaxValue = c.Max;
        // Written straight into the field before the listener is added, so the list holds just
        // what SetValue causes.
        slider.Value = c.Start;
        std::vector<float> raised;
        slider.OnValueChanged.AddListener([&](float v) { raised.push_back(v); });
        slider.SetValue(c.Set);
        EXPECT_FLOAT_EQ(slider.Value, c.Expected);
        EXPECT_EQ(raised, c.Raised ? std::vector<float>{c.Expected} : std::vector<float>{});
    }
}

TEST_F(WidgetControls, SubmittingATextInputKeepsTheTextAndEndsTheEdit)
{
    auto& field = runtime.CreateObject("field").AddComponent<Engine::TextInput>();
    std::vector<std::string> ended;
    field.OnEndEdit.AddListener([&](std::string text) { ended.push_back(std::move(text)); });
    // The field was not focused first: submitting works without a tap, stores the text and raises
    // the end event once.
    field.Submit("Ada");
    EXPECT_EQ(field.Value, "Ada");
    EXPECT_FALSE(field.Focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ada"}));
}

TEST_F(WidgetControls, ATextInputRaisesOnEachChangeAndEndsWithWhatItsListenersLastWrote)
{
    auto& field = runtime.CreateObject("field").AddComponent<Engine::TextInput>();
    std::vector<std::string> heard;
    // The first listener trims a trailing space; the second only listens.
    field.OnValueChanged.AddListener([&](const std::string& text) {
        if (!text.empty() && text.back() == ' ')
            field.SetText(text.substr(0, text.size() - 1));
    });
    field.OnValueChanged.AddListener([&](const std::string& text) { heard.push_back(text); });
    field.SetText("4");
    field.SetText("4"); // the same text is no change
    // The first listener answers "42 " by setting "42", which runs a whole nested round before the
    // outer one goes on. The second listener therefore hears "42" first and the older "42 " after
    // it, while the field keeps "42".
    field.SetText("42 ");
    EXPECT_EQ(field.Value, "42");
    EXPECT_EQ(heard, (std::vector<std::string>{"4", "42", "42 "}));
}

TEST(WidgetText, PlainTextLeavesTheTagsOut)
{
    // A tag runs from a '<' to a '>' with no other '<' between them. In "a <b <i>c" just "<i>"
    // goes and the open "<b " stays; "3 < 5" has no closing sign and is left whole. Placeholders
    // such as {0} are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"<sprite=0 tint=1>{0}", "{0}"},
        {"Make <b>2048</b>!", "Make 2048!"},
        {"no tags", "no tags"},
        {"3 < 5", "3 < 5"},
        {"a <b <i>c", "a <b c"},
        {"<>x", "x"},
        {"", ""},
    };
    for (const auto& [value, plain] : cases) {
        // The widget stands alone, without a runtime or an object, since the plain text depends on
        // Value only.
        Engine::Text text;
        text.Value = value;
        EXPECT_EQ(text.PlainText(), plain) << value;
    }
}

// --- EventDispatcher --------------------------------------------------------------------------

TEST(WidgetDispatcher, TheFirstEnabledIsCurrentUntilItGoesThenTheNextTakesOver)
{
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    EXPECT_EQ(Engine::EventDispatcher::Current(), nullptr);
    Engine::SceneObject& a = runtime.CreateObject("a");
    auto& first = a.AddComponent<Engine::EventDispatcher>();
    Engine::SceneObject& b = runtime.CreateObject("b");
    auto& second = b.AddComponent<Engine::EventDispatcher>();
    Engine::SceneObject& c = runtime.CreateObject("c");
    auto& third = c.AddComponent<Engine::EventDispatcher>();
    EXPECT_EQ(Engine::EventDispatcher::Current(), &first);

    // Losing one that is not in charge changes nothing.
    second.SetEnabled(false);
    // The first dispatcher keeps its place; the disabled one drops out of the line, which is why
    // the third and not the second follows below.
    EXPECT_EQ(Engine::EventDispatcher::Current(), &first);

    a.SetActive(false);
    EXPECT_EQ(Engine::EventDispatcher::Current(), &third);
    // Back again, it waits its turn behind the one now in charge.
    second.SetEnabled(true);
    // The line is now third, second, first: it goes by when each was last enabled, not by when it
    // was created. The two removals below walk through it in that order.
    a.SetActive(true);
    EXPECT_EQ(Engine::EventDispatcher::Current(), &third);

    runtime.Destroy(third);
    // Destroy takes effect with the frame, so one has to run before the next dispatcher is
    // expected. DestroyImmediate below needs none.
    runtime.RunFrame();
    EXPECT_EQ(Engine::EventDispatcher::Current(), &second);
    runtime.DestroyImmediate(b);
    EXPECT_EQ(Engine::EventDispatcher::Current(), &first);
}

TEST(WidgetDispatcher, NoneIsLeftCurrentWhenTheRuntimeEnds)
{
    {
        Engine::Runtime runtime{Engine::RuntimeOptions{}};
        runtime.CreateObject("events").AddComponent<Engine::EventDispatcher>();
        runtime.CreateObject("canvas").AddComponent<Engine::Canvas>();
        ASSERT_NE(Engine::EventDispatcher::Current(), nullptr);
        ASSERT_EQ(Engine::Canvas::ActiveCanvases(runtime).size(), 1u);
    }
    // Current() is asked without a runtime, so it must not go on naming a dispatcher that died
    // with the block above.
    EXPECT_EQ(Engine::EventDispatcher::Current(), nullptr);
    Engine::Runtime next{Engine::RuntimeOptions{}};
    // A new runtime has to start with no dispatcher and no canvas taken over from the one before
    // it.
    EXPECT_EQ(Engine::EventDispatcher::Current(), nullptr);
    EXPECT_TRUE(Engine::Canvas::ActiveCanvases(next).empty());
}

// A game made while another still runs (a test replacing its runtime) sees none of the other's
// interface: no dispatcher in charge, no canvas to draw.
TEST(WidgetDispatcher, EachRuntimeHasItsOwnDispatcherAndCanvases)
{
    Engine::Runtime first{Engine::RuntimeOptions{}};
    Engine::EventDispatcher& events = first.CreateObject("events").AddComponent<Engine::EventDispatcher>();
    first.CreateObject("canvas").AddComponent<Engine::Canvas>();
    {
        Engine::Runtime second{Engine::RuntimeOptions{}};
        // Current() answers for the runtime made last. The first one's dispatcher is still enabled
        // but must not show through here.
        EXPECT_EQ(Engine::EventDispatcher::Current(), nullptr);
        EXPECT_TRUE(Engine::Canvas::ActiveCanvases(second).empty());
        EXPECT_EQ(Engine::Canvas::ActiveCanvases(first).size(), 1u);
    }
    // When the inner runtime ends, the first is in charge again with the same dispatcher, and
    // nothing had to be enabled anew.
    EXPECT_EQ(Engine::EventDispatcher::Current(), &events);
}

TEST(WidgetDispatcher, ADispatcherOnAnInactiveObjectWaitsForItsActivation)
{
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    Engine::SceneObject& hidden = runtime.CreateObject("hidden");
    hidden.SetActive(false);
    // Adding the component to an inactive object does not put it in line; activating the object
    // does.
    hidden.AddComponent<Engine::EventDispatcher>();
    EXPECT_EQ(Engine::EventDispatcher::Current(), nullptr);
    hidden.SetActive(true);
    EXPECT_NE(Engine::EventDispatcher::Current(), nullptr);
}

// --- Reading from files -----------------------------------------------------------------------

// Widget fields hold plain values only, so nothing of the file context is ever asked for.
class NoContext final : public Engine::ReadContext {
public:
    Engine::Asset& AssetByName(std::string_view, const std::type_info&) override { throw Unexpected(); }
    const Engine::Template& TemplateByName(std::string_view) override { throw Unexpected(); }
    Engine::Asset& AdoptInlineAsset(std::unique_ptr<Engine::Asset>) override { throw Unexpected(); }
    void Later(std::function<void(ReadContext&)>) override { throw Unexpected(); }
    Engine::SceneObject& ObjectById(std::string_view) override { throw Unexpected(); }

private:
    // A logic_error and not a FieldError, so that a lookup cannot pass for the refusal which the
    // bad-pair test expects.
    static std::logic_error Unexpected() { return std::logic_error("a widget field asked the file context"); }
};

TEST(WidgetFields, EveryWidgetTypeIsKnownByItsFileName)
{
    Engine::RegisterEngineTypes();
    const auto& registry = Engine::TypeRegistry::Instance();
    const char* names[] = {"Button", "Toggle", "Text", "Image", "Slider", "TextInput", "Canvas", "EventDispatcher"};
    for (const char* name : names) {
        const Engine::TypeInfo* info = registry.Find(name);
        ASSERT_NE(info, nullptr) << name;
        // Checked before the call on the next line, because calling an empty function would throw
        // instead of naming the type that lacks one.
        ASSERT_TRUE(info->CreateComponent) << name;
        EXPECT_NE(info->CreateComponent(), nullptr) << name;
    }
    // The name used in files differs from the class here: "Slider" has to lead to SliderWidget.
    EXPECT_EQ(registry.Find("Slider")->Type, std::type_index(typeid(Engine::SliderWidget)));
}

TEST(WidgetFields, ReadsTheLayoutAndTheTypesOwnFields)
{
    Engine::RegisterEngineTypes();
    const auto& registry = Engine::TypeRegistry::Instance();
    NoContext context;

    // The widgets here are plain local objects on no scene object; ReadFields writes into them
    // directly.
    Engine::Button button;
    registry.Find("Button")->ReadFields(&button, Engine::Json::parse(R"({
        "Anchor": [0, 1], "Pivot": [0.25, 0.75], "Offset": [12.5, -4], "Size": [0, 96],
        "BlocksPointer": false, "Order": 3,
        "Interactable": false, "Label": "Restart", "Icon": "restart", "Tint": "#FF000080"})"),
                                        context);
    EXPECT_EQ(button.Anchor, Vector2(0, 1));
    EXPECT_EQ(button.Pivot, Vector2(0.25f, 0.75f));
    EXPECT_EQ(button.Offset, Vector2(12.5f, -4));
    EXPECT_EQ(button.Size, Vector2(0, 96));
    EXPECT_FALSE(button.BlocksPointer);
    EXPECT_EQ(button.Order, 3);
    EXPECT_FALSE(button.Interactable);
    EXPECT_EQ(button.Label, "Restart");
    EXPECT_EQ(button.Icon, "restart");
    EXPECT_FLOAT_EQ(button.Tint.r, 1.0f);
    // The last pair of hex digits is the alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(button.Tint.a, 128.0f / 255.0f, 1e-6f);

    // A toggle starts as the file says without telling anyone.
    Engine::Toggle toggle;
    int raised = 0;
    toggle.OnValueChanged.AddListener([&](bool) { ++raised; });
    registry.Find("Toggle")->ReadFields(&toggle, Engine::Json::parse(R"({"IsOn": true, "Size": [64, 32]})"), context);
    EXPECT_TRUE(toggle.IsOn());
    // Reading sets the state without going through the change event, although the value went from
    // off to on with a listener attached.
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(toggle.Size, Vector2(64, 32));

    Engine::SliderWidget slider;
    registry.Find("Slider")->ReadFields(&slider, Engine::Json::parse(R"({"MinValue": 1, "MaxValue": 5, "Value": 2})"),
                                        context);
    EXPECT_FLOAT_EQ(slider.MinValue, 1.0f);
    EXPECT_FLOAT_EQ(slider.MaxValue, 5.0f);
    EXPECT_FLOAT_EQ(slider.Value, 2.0f);

    Engine::Text text;
    registry.Find("Text")->ReadFields(
        &text, Engine::Json::parse(R"({"Value": "Level {0}", "Color": [0, 0.5, 1, 1], "FontSize": 48, "Align": "left"})"),
        context);
    EXPECT_EQ(text.Value, "Level {0}");
    EXPECT_FLOAT_EQ(text.Color.g, 0.5f);
    EXPECT_FLOAT_EQ(text.FontSize, 48.0f);
    EXPECT_EQ(text.Align, "left");

    Engine::Canvas canvas;
    registry.Find("Canvas")->ReadFields(&canvas, Engine::Json::parse(R"({"SortOrder": -2})"), context);
    EXPECT_EQ(canvas.SortOrder, -2);
}

TEST(WidgetFields, ABadPairIsRefusedAndLeavesTheFieldAlone)
{
    NoContext context;
    // Too short, too long, a string, an object, a string in place of a number, and a number beyond
    // the range of float.
    const char* bad[] = {R"([1])", R"([1, 2, 3])", R"("1, 2")", R"({"x": 1, "y": 2})", R"([1, "2"])", R"([1, 1e300])"};
    for (const char* text : bad) {
        Vector2 value{7, 8};
        EXPECT_THROW(Engine::FieldCodec<Vector2>::Read(Engine::Json::parse(text), value, context), Engine::FieldError)
            << text;
        // In [1, "2"] the first number is good, so both have to be read before the target is
        // written; otherwise 7 would already have become 1.
        EXPECT_EQ(value, Vector2(7, 8)) << text;
    }
}

} // namespace
