/*
 * Feeds scripted pointer samples to an engine runtime, one per frame, and checks what the
 * interface pass makes of them: which widget is hovered, pressed, clicked, dragged or focused. The
 * fixtures build a screen with a dispatcher and a canvas, and click listeners append names to a
 * shared journal that the tests compare. A click takes at least two frames, a held sample and then
 * a released one, so the order of frames matters as much as the positions. Later tests build their
 * own runtimes for display scales, scene files and the sideways layouts. The allocation tests run
 * the pass by hand after a frame, so that its own work can be counted apart from the frame's.
 */
#include "engine/Layout.h"
#include "engine/UiPass.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Widgets.h"

#include "alloc/CountingAllocator.h"
#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>


using AllocationCounting::AllocationCounter;

namespace {

namespace fs = std::filesystem;
using Engine::Button;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector2Int;
using Journal = std::vector<std::string>;

// The options keep a pointer to the input, not a copy, so the input has to stay alive for as long
// as a runtime built from them.
Engine::RuntimeOptions OptionsFor(Engine::InjectedInput& input, Vector2Int screen)
{
    Engine::RuntimeOptions options;
    options.InputSource = &input;
    options.Facts.ScreenSize = screen;
    return options;
}

// A screen with a dispatcher and an empty canvas. On the reference screen a widget's offset
// from the bottom-left corner is its centre in screen pixels.
class UiPassTest : public ::testing::Test {
public:
    // Members are built in declaration order, so the input exists by the time its address goes
    // into the runtime's options. Derived fixtures pass another screen size to test scaling.
    explicit UiPassTest(Vector2Int screen = {720, 1280}) : runtime(OptionsFor(input, screen))
    {
        runtime.SetUiPass(&pass);
        events = &runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
        canvasObject = &runtime.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Engine::Canvas>();
    }

    // Adds a child object with one widget. Anchoring at {0, 0} makes the offset count from the
    // parent's bottom-left corner, so for a nested widget the centre is relative to the parent's
    // rectangle and not to the screen. A null parent means the fixture's canvas.
    template <class W>
    W& Add(const std::string& name, Vector2 centre, Vector2 size = {200, 100}, SceneObject* parent = nullptr)
    {
        W& widget = runtime.CreateObject(name, parent ? parent : canvasObject).AddComponent<W>();
        widget.Anchor = {0, 0};
        widget.Offset = centre;
        widget.Size = size;
        return widget;
    }
    Button& AddButton(const std::string& name, Vector2 centre, Vector2 size = {200, 100}, SceneObject* parent = nullptr)
    {
        Button& button = Add<Button>(name, centre, size, parent);
        // The name is captured by value because the listener outlives this call, while the
        // argument may be a temporary string.
        button.OnClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    // One call is one frame with one pointer sample. Press, drag and release are told apart by how
    // consecutive calls differ, so a state left held carries over into the next call.
    void Frame(Vector2 at, bool held)
    {
        input.Queue({at, held});
        runtime.RunFrame();
    }
    // Takes two frames, so a click and its listeners have run by the time it returns, and the
    // pointer is left released at the same place.
    void Tap(Vector2 at)
    {
        Frame(at, true);
        Frame(at, false);
    }
    bool OverUi() { return runtime.GetInput().IsPointerOverUi(); }

    // Declared before the runtime so both outlive it.
    Engine::InjectedInput input;
    Engine::UiPass pass;
    Engine::Runtime runtime;
    // These three point at objects and components that live in the runtime. They are plain
    // pointers and keep nothing alive.
    Engine::EventDispatcher* events = nullptr;
    SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
    // Names of the clicked buttons, oldest first. Tests that loop over cases clear it where an
    // earlier case could have left entries.
    Journal clicks;
};

// The middle of the 720x1280 reference screen. A default 200x100 button centred here covers x
// 260..460 and y 590..690, which leaves kOff well outside it.
const Vector2 kOn{360, 640};
const Vector2 kOff{100, 100};

struct Sample {
    Vector2 At;
    bool Held;
};

TEST_F(UiPassTest, AClickNeedsThePressAndTheReleaseOnTheButton)
{
    AddButton("ok", kOn);
    struct Case {
        const char* Name;
        std::vector<Sample> Samples;
        std::size_t Clicks;
    };
    // The click is decided by where the press began and where the release falls. The path between
    // them does not matter, so sliding off and back still counts, while sliding on from outside
    // does not.
    const Case cases[] = {
        {"press and release on it", {{kOn, true}, {kOn, false}}, 1},
        {"held a while first", {{kOn, true}, {kOn, true}, {kOn, true}, {kOn, false}}, 1},
        {"released elsewhere", {{kOn, true}, {kOff, false}}, 0},
        {"pressed elsewhere, released on it", {{kOff, true}, {kOn, false}}, 0},
        {"slid onto it while held", {{kOff, true}, {kOn, true}, {kOn, false}}, 0},
        {"slid off and back before the release", {{kOn, true}, {kOff, true}, {kOn, true}, {kOn, false}}, 1},
        {"hovered only", {{kOn, false}, {kOn, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clicks.clear();
        for (const Sample& s : c.Samples)
            Frame(s.At, s.Held);
        // The released sample repeats: idle frames after a click are not more clicks.
        Frame(c.Samples.back().At, false);
        Frame(c.Samples.back().At, false);
        EXPECT_EQ(clicks.size(), c.Clicks);
        // Moves the released pointer away, so that the next case starts with no press and no hover
        // left from this one.
        Frame(kOff, false);
    }
}

TEST_F(UiPassTest, ANonInteractableButtonDoesNotClickButStillHoldsThePointer)
{
    Button& button = AddButton("greyed", kOn);
    // Interactable affects what the button does with a press, not whether it is hit. It remains
    // the hovered widget, so game code that asks whether the pointer is over the interface still
    // gets yes.
    button.Interactable = false;
    Frame(kOn, true);
    EXPECT_TRUE(OverUi());
    EXPECT_EQ(pass.Hovered(), &button);
    EXPECT_FALSE(button.Pressed());
    Frame(kOn, false);
    EXPECT_TRUE(clicks.empty());
}

// A greyed-out button that listens for refusals hears a tap on it, and only that: the press
// keeps its kind from its start, so one begun greyed out is no click once the button opens.
TEST_F(UiPassTest, AGreyedOutButtonThatListensHearsARefusalAndNeverAClick)
{
    Button& button = AddButton("locked", kOn);
    button.Interactable = false;
    int refusals = 0;
    button.OnRefused.AddListener([&refusals] { ++refusals; });
    Tap(kOn);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(clicks.empty());

    // The button opens between press and release. A refusal needs it greyed out at the release,
    // and a click needs a press begun while it was open, so this gesture raises neither.
    Frame(kOn, true);
    button.Interactable = true;
    Frame(kOn, false);
    EXPECT_EQ(refusals, 1) << "open by the release: no refusal";
    EXPECT_TRUE(clicks.empty()) << "and no click for a press begun greyed out";

    Tap(kOn);
    EXPECT_EQ(clicks, Journal{"locked"});
    EXPECT_EQ(refusals, 1) << "an open button refuses nothing";
    // Calling Refuse directly on an interactable button raises no event either, so the check does
    // not depend on the pointer path.
    button.Refuse();
    EXPECT_EQ(refusals, 1);
}

// A thumb covers 48 CSS px: a small switch or button answers over that square about its centre
// (96 pixels at 720x1280, where a CSS pixel is two), a larger one over its own rectangle, and a
// widget drawn over the square keeps what falls on itself.
TEST_F(UiPassTest, ASmallTargetAnswersOverAThumbsSquareAboutItsCentre)
{
    const Vector2 centre{360, 640};
    // Its own rectangle reaches 20 pixels from the centre, so the hits at 47 pixels can come from
    // the thumb's square alone. Half of 96 is 48, which puts 47 inside and 49 outside.
    AddButton("small", centre, {40, 40});
    Engine::Toggle& toggle = Add<Engine::Toggle>("switch", {360, 300}, {140, 70});
    // Half its width is 150 pixels, already more than the square's 48. The square therefore adds
    // nothing, and the edge lies between the taps at 149 and 152.
    AddButton("large", {360, 1000}, {300, 200});
    struct Case {
        const char* Name;
        Vector2 At;
        const char* Clicked; // null: nothing
    };
    const Case cases[] = {
        {"centre", centre, "small"},
        {"47 px right", {centre.x + 47, centre.y}, "small"},
        {"47 px below", {centre.x, centre.y - 47}, "small"},
        {"49 px right", {centre.x + 49, centre.y}, nullptr},
        {"49 px above", {centre.x, centre.y + 49}, nullptr},
        {"large, by its edge", {360 + 149, 1000}, "large"},
        {"large, past its edge", {360 + 152, 1000}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clicks.clear();
        Tap(c.At);
        EXPECT_EQ(clicks, c.Clicked ? Journal{c.Clicked} : Journal{});
    }
    // The switch is 35 px tall: a tap 40 px under its centre still turns it.
    Tap({360, 260});
    EXPECT_TRUE(toggle.IsOn());
    // 300 - 251 = 49 pixels under the centre, one past the square. A hit would have turned the
    // switch off again, so a switch still on shows the miss.
    Tap({360, 251});
    EXPECT_TRUE(toggle.IsOn()) << "a tap past the square misses";

    // Something drawn over the small button's square takes its own taps there.
    clicks.clear();
    // It covers x 385..415. The tap at x = 390 falls on it and also inside the small button's
    // square, which reaches to 408, but outside that button's own rectangle, which ends at 380.
    Button& over = AddButton("over", {360 + 40, 640}, {30, 30});
    over.Order = 1;
    Tap({360 + 30, 640});
    EXPECT_EQ(clicks, Journal{"over"});
}

// The square is 48 CSS px at any pixel ratio: a host that gives its ratio is taken at its word.
TEST(UiPassThumb, TheSquareFollowsTheDisplayScale)
{
    struct Case {
        float Scale;
        float Reach; // pixels from the centre still answered
        float Miss;  // pixels from the centre no longer answered
    };
    // Half of 48 CSS px is 24 times the scale: 24 pixels at 1 and 72 at 3, with one sample a pixel
    // inside and one a pixel outside. At a scale of 0 the expected edge is 48 pixels, which is two
    // pixels per CSS pixel, the same as in the fixture's tests.
    const Case cases[] = {{1.0f, 23.0f, 25.0f}, {3.0f, 71.0f, 73.0f}, {0.0f, 47.0f, 49.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        Engine::InjectedInput input;
        Engine::RuntimeOptions options = OptionsFor(input, {720, 1280});
        options.Facts.DisplayScale = c.Scale;
        Engine::Runtime runtime(std::move(options));
        Engine::UiPass pass;
        runtime.SetUiPass(&pass);
        runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
        SceneObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        Button& button = runtime.CreateObject("b", &canvas).AddComponent<Button>();
        // At the screen's centre whatever the scale the ratio leaves the interface at.
        button.Size = {20, 20};
        int clicked = 0;
        button.OnClick.AddListener([&clicked] { ++clicked; });
        // Press and release go into separate frames. Queued input is consumed by the frame that
        // follows it.
        auto tap = [&](Vector2 at) {
            input.Queue({at, true});
            runtime.RunFrame();
            input.Queue({at, false});
            runtime.RunFrame();
        };
        tap({360 + c.Reach, 640});
        EXPECT_EQ(clicked, 1);
        // The count must stay at 1: the near tap clicked once and this one adds nothing. The
        // button itself reaches just 10 pixels from its centre, so both taps test the square.
        tap({360 + c.Miss, 640});
        EXPECT_EQ(clicked, 1);
    }
}

TEST_F(UiPassTest, AnInactiveOrDisabledButtonIsNeitherHitNorClicked)
{
    struct Case {
        const char* Name;
        std::function<void(Button&)> Hide;
    };
    const Case cases[] = {
        {"inactive object", [](Button& b) { b.Object().SetActive(false); }},
        {"inactive parent", [](Button& b) { b.Object().Parent()->SetActive(false); }},
        {"disabled component", [](Button& b) { b.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A group of its own lets the inactive-parent case hide the parent without touching the
        // canvas, and lets one call remove the whole case afterwards.
        SceneObject& group = runtime.CreateObject("group", canvasObject);
        Button& button = AddButton("hidden", kOn, {200, 100}, &group);
        c.Hide(button);
        Frame(kOn, true);
        EXPECT_FALSE(OverUi());
        // A hidden button is left out of the hit test altogether, unlike a non-interactable one,
        // which is hovered but does not click.
        EXPECT_EQ(pass.Hovered(), nullptr);
        Frame(kOn, false);
        EXPECT_TRUE(clicks.empty());
        runtime.DestroyImmediate(group);
    }
}

TEST_F(UiPassTest, OfOverlappingButtonsTheTopmostTakesTheClick)
{
    struct Case {
        const char* Name;
        int FirstOrder;
        int SecondOrder;
        const char* Winner;
    };
    // A higher Order wins, and on equal orders the later sibling does. The last case has both
    // orders above zero, so a test of the sign alone would not pass it.
    const Case cases[] = {
        {"the later sibling is on top", 0, 0, "second"},
        {"a higher order lifts the earlier one", 1, 0, "first"},
        {"a lower order sinks the later one", 0, -1, "first"},
        {"orders above zero compare too", 3, 2, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SceneObject& group = runtime.CreateObject("group", canvasObject);
        AddButton("first", kOn, {200, 100}, &group).Order = c.FirstOrder;
        // Shifted 20 pixels right, this one covers x 280..480 and the first x 260..460. The tap at
        // x = 360 is inside both, so the stacking alone decides.
        AddButton("second", kOn + Vector2{20, 0}, {200, 100}, &group).Order = c.SecondOrder;
        clicks.clear();
        Tap(kOn);
        EXPECT_EQ(clicks, Journal{c.Winner});
        runtime.DestroyImmediate(group);
    }
}

TEST_F(UiPassTest, AChildIsOverItsParentWhateverTheOrders)
{
    Button& parent = AddButton("parent", kOn, {400, 400});
    parent.Order = 5;
    // The offset counts from the parent's corner, so the centre is (160 + 200, 440 + 200) = (360,
    // 640) and the child covers x 310..410, y 590..690. Its order of 0 is below the parent's 5,
    // yet it stays on top, since Order does not lift a parent over its child.
    AddButton("child", {200, 200}, {100, 100}, &parent.Object());
    // The child sits in the parent's rectangle, whose corner is at (160, 440).
    Tap({360, 640});
    EXPECT_EQ(clicks, Journal{"child"});
    // Inside the parent, which reaches to (560, 840), but outside the child, so the parent takes
    // this one.
    Tap({500, 800});
    EXPECT_EQ(clicks, (Journal{"child", "parent"}));
}

TEST_F(UiPassTest, AHigherCanvasSortOrderIsOnTop)
{
    AddButton("earlier", kOn);
    // Set above the other canvas, which is created later. With equal values the later one would
    // win, as the second half of the test shows.
    canvas->SortOrder = 2;
    SceneObject& overlay = runtime.CreateObject("Overlay");
    Engine::Canvas& later = overlay.AddComponent<Engine::Canvas>();
    later.SortOrder = 1;
    AddButton("later", kOn, {200, 100}, &overlay);
    Tap(kOn);
    EXPECT_EQ(clicks, Journal{"earlier"});
    // On equal orders the canvas enabled last is on top.
    later.SortOrder = 2;
    Tap(kOn);
    // Disabling and enabling again makes this canvas the last one enabled. With both sort orders
    // at 2, that alone brings its button back on top.
    canvas->SetEnabled(false);
    canvas->SetEnabled(true);
    Tap(kOn);
    EXPECT_EQ(clicks, (Journal{"earlier", "later", "earlier"}));
}

TEST_F(UiPassTest, WidgetsOutsideAnEnabledCanvasAreIgnored)
{
    struct Case {
        const char* Name;
        // Prepares the scene for the case and returns the object under which the button's holder
        // is created.
        std::function<SceneObject*(UiPassTest&)> Holder;
    };
    const Case cases[] = {
        {"disabled canvas",
         [](UiPassTest& t) {
             t.canvas->SetEnabled(false);
             return t.canvasObject;
         }},
        {"no canvas at all", [](UiPassTest& t) { return &t.runtime.CreateObject("loose"); }},
        {"under a disabled nested canvas",
         [](UiPassTest& t) {
             SceneObject& inner = t.runtime.CreateObject("inner", t.canvasObject);
             // The outer canvas stays enabled, so this case shows that the nearest canvas above a
             // widget decides, and that an enabled one further up does not make up for it.
             inner.AddComponent<Engine::Canvas>().SetEnabled(false);
             return &inner;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SceneObject* holder = c.Holder(*this);
        SceneObject& object = runtime.CreateObject("holder", holder);
        AddButton("button", kOn, {200, 100}, &object);
        Tap(kOn);
        EXPECT_TRUE(clicks.empty());
        Frame(kOn, false);
        EXPECT_FALSE(OverUi());
        // Removes the holder and its button at once. The loose and inner objects stay behind, but
        // they carry no widget that could answer in a later case.
        runtime.DestroyImmediate(object);
        // Undoes the first case. Without it the following cases would run under a disabled canvas
        // and could pass for the wrong reason.
        canvas->SetEnabled(true);
    }
}

TEST_F(UiPassTest, AButtonAboveTheCanvasDoesNotAnswerForItsWidgets)
{
    // The button is on no canvas, so it is not shown; the caption under it is.
    SceneObject& outside = runtime.CreateObject("outside");
    Button& button = AddButton("outside", {}, {0, 0}, &outside);
    // A widget of size zero fills its parent's area, here centred on it, so this button would span
    // the screen if it were shown.
    button.Anchor = {0.5f, 0.5f};
    SceneObject& screen = runtime.CreateObject("screen", &button.Object());
    screen.AddComponent<Engine::Canvas>();
    Add<Engine::Text>("caption", kOn, {200, 100}, &screen);
    Frame(kOn, true);
    EXPECT_TRUE(OverUi());
    // The caption blocks the pointer, and a press on a caption normally goes to a button above it,
    // but that search does not go past the canvas between them.
    EXPECT_FALSE(button.Pressed());
    Frame(kOn, false);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiPassTest, AWidgetAskedToGoTakesNoPointerInItsLastFrame)
{
    Button& button = AddButton("doomed", kOn);
    Frame(kOn, false);
    // Makes sure the button was hit before it was asked to go. Otherwise the last check would hold
    // for a button that had not been reachable at all.
    ASSERT_TRUE(OverUi());
    // Destroy is deferred, unlike DestroyImmediate: the object is marked here and still exists
    // when the next frame's pass runs.
    runtime.Destroy(button.Object());
    // This frame still has the object until its end, but the pass already looks past it.
    Frame(kOn, true);
    EXPECT_FALSE(OverUi());
}

TEST_F(UiPassTest, ThePointerIsOverTheInterfaceExactlyWhileOverABlockingWidget)
{
    Button& button = AddButton("button", {200, 200});
    Engine::Image& glass = Add<Engine::Image>("glass", {500, 200});
    glass.BlocksPointer = false;
    Engine::Image& card = Add<Engine::Image>("card", {500, 600});
    // A see-through picture over a button lets the button take the pointer.
    Engine::Image& veil = Add<Engine::Image>("veil", {200, 200});
    veil.BlocksPointer = false;
    struct Case {
        const char* Name;
        Vector2 At;
        bool Held;
        bool Over;
        Engine::Widget* Hovered;
    };
    // The cases run in order on one pointer. The fifth presses on the card and the sixth drags
    // that same press onto empty screen, which shows that being over the interface follows the
    // present position and not where the press began.
    const Case cases[] = {
        {"button", {200, 200}, false, true, &button},
        {"non-blocking picture", {500, 200}, false, false, nullptr},
        {"empty screen", {600, 1000}, false, false, nullptr},
        {"blocking picture", {500, 600}, false, true, &card},
        {"blocking picture, held", {500, 600}, true, true, &card},
        {"moved off while held", {600, 1000}, true, false, nullptr},
        {"back on the button", {200, 200}, false, true, &button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Frame(c.At, c.Held);
        EXPECT_EQ(OverUi(), c.Over);
        EXPECT_EQ(pass.Hovered(), c.Hovered);
    }
}

TEST_F(UiPassTest, ATapFlipsAToggleAndRaisesItsEvent)
{
    auto& toggle = Add<Engine::Toggle>("sound", kOn);
    std::vector<bool> raised;
    toggle.OnValueChanged.AddListener([&](bool on) { raised.push_back(on); });
    Tap(kOn);
    EXPECT_TRUE(toggle.IsOn());
    Tap(kOn);
    EXPECT_FALSE(toggle.IsOn());
    // A press released elsewhere does not flip the switch, the same rule as for a button's click.
    Frame(kOn, true);
    Frame(kOff, false);
    toggle.Interactable = false;
    Tap(kOn);
    EXPECT_FALSE(toggle.IsOn());
    // Two events for two flips. The abandoned press and the tap on the non-interactable switch
    // raise none.
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST_F(UiPassTest, WithoutADispatcherNothingReactsAndThePointerIsNotOverTheInterface)
{
    Button& button = AddButton("ok", kOn);
    // With no enabled dispatcher, Current() is null and the pass treats the screen as if no widget
    // were there.
    events->SetEnabled(false);
    ASSERT_EQ(Engine::EventDispatcher::Current(), nullptr);
    Frame(kOn, true);
    EXPECT_FALSE(OverUi());
    EXPECT_EQ(pass.Hovered(), nullptr);
    EXPECT_FALSE(button.Pressed());
    Frame(kOn, false);
    EXPECT_TRUE(clicks.empty());
    events->SetEnabled(true);
    Tap(kOn);
    // Exactly one entry: taps work again once the dispatcher is back, and the press made without
    // it leaves no late click.
    EXPECT_EQ(clicks, Journal{"ok"});
}

TEST_F(UiPassTest, AButtonLostDuringThePressIsNotClicked)
{
    struct Case {
        const char* Name;
        // Runs while the pointer is held on the button. The cases that restore something run a
        // held frame in between, because without it the pass would see no difference and the press
        // would go on.
        std::function<void(UiPassTest&, Button&)> During;
    };
    const Case cases[] = {
        {"object destroyed", [](UiPassTest& t, Button& b) { t.runtime.Destroy(b.Object()); }},
        {"component destroyed", [](UiPassTest& t, Button& b) { t.runtime.Destroy(b); }},
        {"deactivated and back",
         [](UiPassTest& t, Button& b) {
             b.Object().SetActive(false);
             t.Frame(kOn, true);
             b.Object().SetActive(true);
         }},
        {"disabled and back",
         [](UiPassTest& t, Button& b) {
             b.SetEnabled(false);
             t.Frame(kOn, true);
             b.SetEnabled(true);
         }},
        {"made non-interactable and back",
         [](UiPassTest& t, Button& b) {
             b.Interactable = false;
             // This frame ends the press for good. Being interactable again by the release does
             // not revive it.
             t.Frame(kOn, true);
             b.Interactable = true;
         }},
        {"canvas hidden and back",
         [](UiPassTest& t, Button&) {
             t.canvas->SetEnabled(false);
             t.Frame(kOn, true);
             t.canvas->SetEnabled(true);
         }},
        {"dispatcher gone and back",
         [](UiPassTest& t, Button&) {
             t.events->SetEnabled(false);
             // Even with the button untouched, a frame without a dispatcher drops the press that
             // was under way.
             t.Frame(kOn, true);
             t.events->SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SceneObject& group = runtime.CreateObject("group", canvasObject);
        Button& button = AddButton("lost", kOn, {200, 100}, &group);
        // Whatever is under the pointer at the release must not take the click either.
        AddButton("beneath", kOn, {200, 100}, canvasObject).Order = -1;
        Frame(kOn, true);
        c.During(*this, button);
        // In the destroyed cases the pointer is now over the button beneath, still held. A press
        // has to begin on a widget, so a pointer that arrives held does not start one there. The
        // destroyed button must not be used after this frame.
        Frame(kOn, true);
        Frame(kOn, false);
        EXPECT_TRUE(clicks.empty());
        runtime.DestroyImmediate(group);
        // This button hangs on the canvas and not in the group, so it survives the group and is
        // found by name. Left in place, it would pile up from case to case.
        runtime.DestroyImmediate(*canvasObject->FindChild("beneath"));
    }
}

TEST_F(UiPassTest, ATapOnAButtonsLabelIsATapOnTheButton)
{
    Button& button = AddButton("play", kOn);
    // Size zero makes the label fill the button, so the label covers it wherever it is tapped.
    Engine::Text& label = Add<Engine::Text>("label", {}, {0, 0}, &button.Object());
    label.Anchor = {0.5f, 0.5f};
    Frame(kOn, true);
    // Hovered() names the topmost widget under the pointer, not the one that takes the press. The
    // press goes up from the label to the button that holds it.
    EXPECT_EQ(pass.Hovered(), &label);
    EXPECT_TRUE(button.Pressed());
    Frame(kOn, false);
    EXPECT_EQ(clicks, Journal{"play"});
}

TEST_F(UiPassTest, AGreyedOutButtonInsideAnotherKeepsThePressToItself)
{
    Button& outer = AddButton("outer", kOn, {400, 400});
    Button& inner = AddButton("inner", {200, 200}, {100, 100}, &outer.Object());
    // The way up from the hit widget ends at the first button, interactable or not. If it passed
    // over a greyed-out one, a tap on a locked button would trigger whatever lies around it.
    inner.Interactable = false;
    Tap(kOn);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiPassTest, APictureOverItsButtonOnTheSameObjectPassesTheTapOn)
{
    Button& button = AddButton("ok", kOn);
    // Added after the button, so it is the later widget of the object and on top. With anchor,
    // offset and size copied, the two rectangles coincide.
    Engine::Image& face = button.Object().AddComponent<Engine::Image>();
    face.Anchor = button.Anchor;
    face.Offset = button.Offset;
    face.Size = button.Size;
    Frame(kOn, true);
    EXPECT_EQ(pass.Hovered(), &face);
    Frame(kOn, false);
    EXPECT_EQ(clicks, Journal{"ok"});
    // Order sorts the widgets of one object too.
    face.Order = -1;
    Frame(kOn, false);
    EXPECT_EQ(pass.Hovered(), &button);
}

TEST_F(UiPassTest, AButtonIsPressedWhileHeldWithThePointerOnIt)
{
    Button& button = AddButton("ok", kOn);
    // Pressed() follows the pointer during one press: it drops while the pointer is off the button
    // and comes back when it returns. The release clears it in the same frame.
    const std::pair<Sample, bool> steps[] = {
        {{kOn, false}, false}, {{kOn, true}, true},   {{kOn, true}, true},
        {{kOff, true}, false}, {{kOn, true}, true},   {{kOn, false}, false},
    };
    for (const auto& [sample, pressed] : steps) {
        Frame(sample.At, sample.Held);
        EXPECT_EQ(button.Pressed(), pressed);
    }
    Frame(kOn, true);
    button.Object().SetActive(false);
    // No frame runs in between, so an inactive button reports itself unpressed at once and does
    // not wait for the next pass.
    EXPECT_FALSE(button.Pressed());
}

TEST_F(UiPassTest, ACapturedSliderFollowsThePointerAlongItsWidth)
{
    // 400 wide from x = 160 to 560.
    auto& slider = Add<Engine::SliderWidget>("volume", kOn, {400, 40});
    // A range that does not start at zero checks that both ends go into the value and that it is
    // not the bare fraction of the width.
    slider.MinValue = 10;
    slider.MaxValue = 20;
    std::vector<float> raised;
    slider.OnValueChanged.AddListener([&](float v) { raised.push_back(v); });
    struct Step {
        Sample Pointer;
        float Value;
    };
    // The value is Min + (Max - Min) * (x - 160) / 400. At x = 260 that is 10 + 10 * 0.25 = 12.5
    // and at 460 it is 17.5. Beyond either end the fraction is held to 0..1, so 900 gives 20 and 0
    // gives 10.
    const Step steps[] = {
        {{{260, 640}, true}, 12.5f},  // the press already sets the value
        {{{460, 900}, true}, 17.5f},  // off the slider vertically, still followed
        {{{460, 900}, true}, 17.5f},  // no move, no event
        {{{900, 640}, true}, 20.0f},  // past the right end
        {{{0, 640}, true}, 10.0f},    // past the left end
        {{{360, 640}, false}, 10.0f}, // the release does not move it
        {{{460, 640}, false}, 10.0f}, // nor does hovering afterwards
    };
    for (const Step& s : steps) {
        Frame(s.Pointer.At, s.Pointer.Held);
        EXPECT_FLOAT_EQ(slider.Value, s.Value);
    }
    // One event per change: the sample that repeats 17.5 raises none, nor do the release and the
    // hover after it.
    EXPECT_EQ(raised, (std::vector<float>{12.5f, 17.5f, 20.0f, 10.0f}));
    // A press that starts off the slider never drags it.
    Frame({100, 100}, true);
    // Held and now over the slider, but the press began outside it, so there is no capture and the
    // value stays.
    Frame({460, 640}, true);
    EXPECT_FLOAT_EQ(slider.Value, 10.0f);
}

TEST_F(UiPassTest, ATapFocusesATextInputAndAPressElsewhereEndsIt)
{
    auto& field = Add<Engine::TextInput>("name", kOn);
    Frame(kOn, true);
    // Focus comes with the release, as a click does, so a press alone does not give it.
    EXPECT_FALSE(field.Focused());
    Frame(kOn, false);
    EXPECT_TRUE(field.Focused());
    Frame(kOn, true);
    EXPECT_TRUE(field.Focused());
    Frame(kOn, false);
    // Losing focus needs no release: the press outside is enough.
    Frame(kOff, true);
    EXPECT_FALSE(field.Focused());
    Frame(kOff, false);
    Tap(kOn);
    // Submitting ends the focus as well. The tap just before gives it back, so the last check has
    // something to end.
    field.Submit("Ada");
    EXPECT_FALSE(field.Focused());
}

TEST_F(UiPassTest, AThrowingClickListenerIsLoggedAndTheFrameGoesOn)
{
    Button& button = AddButton("ok", kOn);
    bool thrown = false;
    // Added after the journal's listener from AddButton. It throws on the first click alone, so
    // the second tap shows that the pass still works after the exception.
    button.OnClick.AddListener([&] {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("click handler failed");
        }
    });
    Engine::LogCapture log;
    Tap(kOn);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "click handler failed"));
    Tap(kOn);
    EXPECT_EQ(clicks, (Journal{"ok", "ok"}));
}

class UiPassScaledTest : public UiPassTest {
protected:
    UiPassScaledTest() : UiPassTest({1080, 1920}) {}
};

TEST_F(UiPassScaledTest, HitsWhereTheWidgetIsOnTheActualScreen)
{
    // Anchored to the top-right corner: on 1080x1920 it covers x 720..1020, y 1620..1800.
    Button& button = AddButton("corner", {}, {200, 120});
    button.Anchor = {1, 1};
    // With anchor and pivot both at the top-right, the offset runs from the screen's corner to the
    // button's corner. The right edge is 1080 - 40 * 1.5 = 1020 and the top 1920 - 80 * 1.5 =
    // 1800. The size becomes 300x180, which gives the left edge 720 and the bottom 1620.
    button.Pivot = {1, 1};
    button.Offset = {-40, -80};
    const Engine::Rect r = button.ScreenRect();
    ASSERT_FLOAT_EQ(r.X, 720.0f);
    ASSERT_FLOAT_EQ(r.Y, 1620.0f);
    struct Case {
        Vector2 At;
        bool Hit;
    };
    // The left and bottom edges belong to the rectangle and the right and top ones do not: (720,
    // 1620) hits, while x = 1020 and y = 1800 miss. Neighbouring rectangles thus share no pixel.
    const Case cases[] = {
        {{720, 1620}, true},  {{1019, 1799}, true}, {{870, 1700}, true},
        {{719, 1700}, false}, {{1020, 1700}, false}, {{870, 1800}, false}, {{870, 1619}, false},
        // Where it would be on the reference screen.
        {{580, 1140}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At.x << ", " << c.At.y);
        clicks.clear();
        Tap(c.At);
        EXPECT_EQ(clicks.size(), c.Hit ? 1u : 0u);
        EXPECT_EQ(OverUi(), c.Hit);
    }
}

TEST_F(UiPassScaledTest, ACanvasUnderAWidgetLaysOutInsideIt)
{
    // The frame covers x 150..750, y 300..750 of the screen.
    SceneObject& frame = runtime.CreateObject("frame");
    auto& back = frame.AddComponent<Engine::Image>();
    back.Anchor = {0, 0};
    back.Pivot = {0, 0};
    back.Offset = {100, 200};
    back.Size = {400, 300};
    SceneObject& inner = runtime.CreateObject("inner", &frame);
    // A canvas below a widget takes that widget's rectangle as its area in place of the screen.
    // The offsets and sizes inside still grow by the same 1.5, so 100x50 becomes 150x75.
    inner.AddComponent<Engine::Canvas>();
    // Its top-right corner: x 600..750, y 675..750.
    Button& button = AddButton("corner", {}, {100, 50}, &inner);
    button.Anchor = {1, 1};
    button.Pivot = {1, 1};
    const Engine::Rect r = button.ScreenRect();
    ASSERT_FLOAT_EQ(r.X, 600.0f);
    ASSERT_FLOAT_EQ(r.Y, 675.0f);
    // Inside the screen's own top-right corner, where the button would be if the inner canvas
    // spanned the whole screen.
    Tap({1000, 1850});
    EXPECT_TRUE(clicks.empty());
    Tap({700, 700});
    EXPECT_EQ(clicks, Journal{"corner"});
}

// The column keeps the reference shape at full height: 720 * 0.5625 = 405 pixels wide, centred in
// 1280, which leaves a band of about 437 on either side.
class UiPassLandscapeTest : public UiPassTest {
protected:
    // The game's column is x 437..842 of the window, at 0.5625 window pixels per reference one.
    UiPassLandscapeTest() : UiPassTest({1280, 720}) {}
};

TEST_F(UiPassLandscapeTest, ButtonsSitInTheColumnAndABackdropTakesTheBandsToo)
{
    // The bottom-left corner of the column: x 437..549.5, y 0..56.25.
    AddButton("corner", {100, 50}, {200, 100});
    struct Case {
        const char* Name;
        Vector2 At;
        bool BackdropShown;
        const char* Clicked; // null: nothing
        bool OverUi;
    };
    // (56, 28) is about the middle of the button if it were laid out from the window's corner
    // instead of the column's. The x values 100 and 1200 lie in the left and right band.
    const Case cases[] = {
        {"on the button in the column", {490, 28}, false, "corner", true},
        {"where it would be on the whole window", {56, 28}, false, nullptr, false},
        {"in a band, nothing there", {100, 360}, false, nullptr, false},
        {"in a band over a backdrop", {100, 360}, true, "backdrop", true},
        {"in the other band over a backdrop", {1200, 700}, true, "backdrop", true},
        {"the button over the backdrop", {490, 28}, true, "corner", true},
    };
    // A full-screen dimming under the button, as panels have.
    SceneObject& dim = runtime.CreateObject("dim", canvasObject);
    Button& backdrop = dim.AddComponent<Button>();
    // Size zero fills the whole window here, bands included, although widgets with a size are laid
    // out in the column.
    backdrop.Size = {0, 0};
    // The backdrop is created after the button and would cover it as the later sibling. The lower
    // order puts it underneath.
    backdrop.Order = -1;
    backdrop.OnClick.AddListener([this] { clicks.push_back("backdrop"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dim.SetActive(c.BackdropShown);
        clicks.clear();
        Tap(c.At);
        EXPECT_EQ(clicks, c.Clicked ? Journal{c.Clicked} : Journal{});
        EXPECT_EQ(OverUi(), c.OverUi);
    }
}

// --- From a scene file --------------------------------------------------------------------------

using Engine::Testing::TempFolder;

TEST(UiPassScene, AScreenFromAFileTakesTaps)
{
    // The scene file names its components by type, so the types have to be registered before the
    // scene is loaded.
    Engine::RegisterEngineTypes();
    TempFolder assets;
    assets.Write("scenes/Menu.json", R"({
      "objects": [
        {"name": "EventSystem", "components": [{"type": "EventDispatcher"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "SortOrder": 1}], "children": [
          {"name": "Play", "components": [
            {"type": "Button", "Label": "Play", "Anchor": [0.5, 0], "Pivot": [0.5, 0],
             "Offset": [0, 100], "Size": [300, 120]}],
           "children": [
            {"name": "Caption", "components": [{"type": "Text", "Value": "Play", "Size": [0, 0]}]}]}
        ]}
      ]
    })");
    Engine::InjectedInput input;
    Engine::UiPass pass;
    Engine::RuntimeOptions options = OptionsFor(input, {720, 1280});
    options.AssetsDirectory = assets.Path();
    Engine::Runtime runtime(std::move(options));
    runtime.SetUiPass(&pass);
    runtime.LoadScene("Menu");
    runtime.RunFrame();

    const std::vector<Button*> buttons = runtime.FindAll<Button>();
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(buttons.size(), 1u);
    Button& play = *buttons.front();
    EXPECT_EQ(play.Label, "Play");
    int clicks = 0;
    play.OnClick.AddListener([&] { ++clicks; });
    // Bottom centre, 100 up: x 210..510, y 100..220, all of it under the caption.
    const Vector2 taps[] = {{360, 160}, {360, 600}, {100, 160}, {500, 210}};
    // The first and last taps land inside the button. (360, 600) is above it and (100, 160) left
    // of it, so two clicks are expected. The caption fills the button, so both also depend on the
    // press going up from the label.
    for (Vector2 at : taps) {
        input.Press(at);
        runtime.RunFrame();
        input.Release(at);
        runtime.RunFrame();
    }
    EXPECT_EQ(clicks, 2);
}

// --- Steady state -------------------------------------------------------------------------------

// Without this the test below could pass by counting nothing.
TEST(UiPassAllocations, TheCounterSeesAnAllocation)
{
    AllocationCounter counter;
    // Allocating the vector itself with new makes two allocations: the vector object and its
    // buffer of 100 ints. The counter has to see both.
    auto* probe = new std::vector<int>(100);
    const long counted = counter.Stop();
    delete probe;
    EXPECT_EQ(counted, 2);
}

TEST_F(UiPassTest, AFrameInTheSteadyStateAllocatesNothing)
{
    // A screenful: nested groups, a captured slider, a button that is clicked.
    for (int i = 0; i < 6; ++i) {
        SceneObject& group = runtime.CreateObject("group", canvasObject);
        // The orders fall from 6 to 1 while the creation order rises, so the two orderings
        // disagree.
        Add<Engine::Image>("back", {120.0f * static_cast<float>(i), 1100}, {0, 0}, &group).Order = 6 - i;
        AddButton("b", {100, 100}, {80, 80}, &group);
        Add<Engine::Text>("t", {50, 50}, {60, 20}, &group);
    }
    Add<Engine::SliderWidget>("slider", kOn, {400, 40});
    int changes = 0;
    // The gesture drags this slider. The change count proves later that the drag arrived.
    Add<Engine::SliderWidget>("slider2", {360, 300}, {400, 40}).OnValueChanged.AddListener([&](float) { ++changes; });
    // Its listener only counts: what is measured is the pass, not the game's handler.
    int okClicks = 0;
    Add<Button>("ok", {360, 900}).OnClick.AddListener([&] { ++okClicks; });

    // The pass is run by hand after each frame so only its own work is counted.
    runtime.SetUiPass(nullptr);
    // A drag along slider2 from x = 300 to 500, a click on the ok button, then a press on the
    // first slider. The last sample is still held, so the first sample of the next round is its
    // release.
    const Sample gesture[] = {
        {{600, 1200}, false}, {{300, 300}, true}, {{350, 300}, true}, {{500, 300}, true}, {{500, 300}, false},
        {{360, 900}, false},  {{360, 900}, true}, {{360, 900}, true}, {{360, 900}, false}, {{360, 640}, true},
    };
    long counted = 0;
    // The first round may allocate while buffers grow to their working size. The second repeats
    // the same gesture and is the one that counts.
    for (int round = 0; round < 2; ++round)
        for (const Sample& s : gesture) {
            input.Queue({s.At, s.Held});
            runtime.RunFrame();
            // Started after RunFrame and stopped right after Run, so neither the queued input nor
            // the frame's own work is counted.
            AllocationCounter counter;
            pass.Run();
            const long n = counter.Stop();
            if (round == 1)
                counted += n;
        }
    EXPECT_EQ(counted, 0);
    // The rounds did reach the widgets.
    EXPECT_EQ(okClicks, 2);
    EXPECT_GT(changes, 0);
}

// Sideways, a screen with side bands stacks its top and bottom rows beside the board at the
// sizes a portrait phone shows them (a reference pixel half a CSS pixel), and a tap lands on what
// is drawn there. Upright, or with bands too narrow, it places its children as their fields say.
TEST(SideBandsLayout, TopAndBottomRowsStackBesideTheColumnAndAreHitWhereTheyAreDrawn)
{
    struct Case {
        const char* Name;
        Vector2Int Screen;
        bool Bands;
    };
    // The column is 0.5625 of the height when the window is wider than that. 1280x720 leaves bands
    // of about 437 pixels and 640x360 about 218. 800x900 has a column of about 506 and leaves
    // about 147 on a side, too little for the rows.
    const Case cases[] = {
        {"sideways 1280x720", {1280, 720}, true},
        {"sideways 640x360", {640, 360}, true},
        {"upright 720x1280", {720, 1280}, false},
        {"wide but not enough for two bands, 800x900", {800, 900}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::InjectedInput input;
        Engine::Runtime runtime(OptionsFor(input, c.Screen));
        Engine::UiPass pass;
        runtime.SetUiPass(&pass);
        runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
        SceneObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        SceneObject& screen = runtime.CreateObject("Screen", &canvas);
        screen.AddComponent<Engine::Image>().Size = {0, 0};
        // Takes over the placing of this object's children when the bands are wide enough. Their
        // own fields stay as written and are what the upright cases are checked against.
        screen.AddComponent<Engine::SideBands>();
        Journal clicks;
        auto add = [&](const char* name, Vector2 anchor, Vector2 offset, Vector2 size) -> Button& {
            Button& b = runtime.CreateObject(name, &screen).AddComponent<Button>();
            b.Anchor = anchor;
            b.Offset = offset;
            b.Size = size;
            b.OnClick.AddListener([&clicks, name] { clicks.push_back(name); });
            return b;
        };
        Button& restart = add("restart", {0, 1}, {90, -80}, {150, 150});
        Button& undo = add("undo", {0, 1}, {80, -240}, {130, 130});
        // Its offset puts it higher than the buttons in an upright layout, yet sideways it goes
        // last in the left band, under the two left-hand buttons.
        Engine::Text& title = runtime.CreateObject("title", &screen).AddComponent<Engine::Text>();
        title.Anchor = {0.5f, 1};
        title.Pivot = {0.5f, 1};
        title.Offset = {0, -60};
        title.Size = {600, 100};
        Button& settings = add("settings", {1, 1}, {-90, -80}, {150, 150});
        // Anchored to the bottom right, so sideways it belongs to the right band and comes below
        // the settings button, which is anchored at the top.
        Button& hint = add("hint", {1, 0}, {-110, 120}, {150, 150});
        // Drawn over the board by the game: stays where its fields put it.
        Engine::Image& pointer = runtime.CreateObject("pointer", &screen).AddComponent<Engine::Image>();
        pointer.Anchor = {0, 0};
        pointer.Offset = {300, 300};
        pointer.Size = {90, 90};
        pointer.Order = 10;
        runtime.RunFrame();

        const Engine::InterfaceFrame frame = Engine::Widget::FrameOn(runtime.GetPlatform());
        const Engine::Rect column = Engine::GameArea(c.Screen);
        // Place works out the rectangle from the widget's own fields and its parent's area, with
        // no part played by the side bands. Comparing it with ScreenRect, which gives the shown
        // position, tells whether the widget was moved.
        const Engine::Rect placedPointer = pointer.Place(Engine::Widget::ParentRect(pointer.Object(), frame.Area, frame.Scale), frame.Scale);
        EXPECT_FLOAT_EQ(pointer.ScreenRect().X, placedPointer.X);
        if (!c.Bands) {
            for (Button* b : {&restart, &settings, &hint}) {
                const Engine::Rect authored = b->Place(Engine::Widget::ParentRect(b->Object(), frame.Area, frame.Scale), frame.Scale);
                EXPECT_FLOAT_EQ(b->ScreenRect().X, authored.X) << b->Object().Name();
                EXPECT_FLOAT_EQ(b->ScreenRect().Y, authored.Y) << b->Object().Name();
            }
            // Without bands there are no stacks to check, so the rest of the case applies to the
            // sideways screens alone.
            continue;
        }
        // Screen pixels per CSS pixel. Both sideways screens are 360 CSS px tall, so it is 2 at
        // 1280x720 and 1 at 640x360, and a 150-unit button is 150 pixels wide on the first and 75
        // on the second.
        const float css = Engine::DisplayScaleOf(runtime.GetPlatform());
        // Left band: restart, undo, then the title, top down; right band: settings, then hint.
        const Engine::Rect r = restart.ScreenRect();
        const Engine::Rect u = undo.ScreenRect();
        const Engine::Rect t = title.ScreenRect();
        const Engine::Rect s = settings.ScreenRect();
        const Engine::Rect h = hint.ScreenRect();
        // The half pixel of slack here and on the right absorbs rounding where the column's edge
        // meets the bands.
        for (const Engine::Rect& left : {r, u, t})
            EXPECT_LE(left.X + left.Width, column.X + 0.5f);
        for (const Engine::Rect& right : {s, h})
            EXPECT_GE(right.X, column.X + column.Width - 0.5f);
        // Y grows upwards, so a larger Y is higher on the screen.
        EXPECT_GT(r.Y, u.Y);
        EXPECT_GT(u.Y, t.Y);
        EXPECT_GT(s.Y, h.Y);
        // The left band runs from 0 to the column's left edge, so column.X is also its width. The
        // title asks for 600 units and has to be narrowed.
        EXPECT_LE(t.Width, column.X) << "the title's box is no wider than its band";
        // A portrait phone's size: 150 reference pixels are 75 CSS px at either size.
        EXPECT_NEAR(r.Width / css, 75.0f, 0.5f);
        EXPECT_NEAR(s.Height / css, 75.0f, 0.5f);

        for (Button* b : {&restart, &undo, &settings, &hint}) {
            const Engine::Rect at = b->ScreenRect();
            // The tap is aimed at the shown rectangle, so it fails if the hit test and the drawing
            // disagree about where a moved button is.
            const Vector2 centre{at.X + at.Width * 0.5f, at.Y + at.Height * 0.5f};
            clicks.clear();
            input.Queue({centre, true});
            runtime.RunFrame();
            input.Queue({centre, false});
            runtime.RunFrame();
            EXPECT_EQ(clicks, Journal{b->Object().Name()});
        }
    }
}

// A portrait screen on a screen too low for it: its content is shown at a phone's CSS sizes (at
// most shrunk to LeastShare of them) in the middle, and a drag on it, not on a button, scrolls
// it within its range; a tap lands where a button is drawn at any scroll. Upright, nothing moves.
TEST(FitOrScrollLayout, ALowScreenShowsThePortraitSizesAndScrollsByADragOffItsButtons)
{
    struct Case {
        const char* Name;
        Vector2Int Screen;
        bool Scrolls;
    };
    const Case cases[] = {{"sideways 1280x720", {1280, 720}, true},
                          {"sideways 640x360", {640, 360}, true},
                          {"upright 720x1280", {720, 1280}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::InjectedInput input;
        Engine::Runtime runtime(OptionsFor(input, c.Screen));
        Engine::UiPass pass;
        runtime.SetUiPass(&pass);
        runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
        SceneObject& canvas = runtime.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        SceneObject& screen = runtime.CreateObject("Screen", &canvas);
        screen.AddComponent<Engine::Image>().Size = {0, 0};
        // Shrinks and scrolls what is under this object when the screen is too low for it.
        // ScrollRange() is zero when everything fits.
        auto& scroller = screen.AddComponent<Engine::FitOrScroll>();
        // A column of content from 100 below the top to 100 above the bottom of the layout.
        auto& card = runtime.CreateObject("card", &screen).AddComponent<Engine::Image>();
        card.Size = {600, 1080};
        int clicks = 0;
        Button& top = runtime.CreateObject("top", &card.Object()).AddComponent<Button>();
        top.Anchor = {0.5f, 1};
        top.Pivot = {0.5f, 1};
        top.Offset = {0, -20};
        top.Size = {300, 120};
        Button& bottom = runtime.CreateObject("bottom", &card.Object()).AddComponent<Button>();
        bottom.Anchor = {0.5f, 0};
        bottom.Pivot = {0.5f, 0};
        bottom.Offset = {0, 20};
        bottom.Size = {300, 120};
        // The bottom button alone counts its clicks. It starts out of view, so a click on it
        // proves that the scroll moved both the picture and the hit area.
        bottom.OnClick.AddListener([&clicks] { ++clicks; });
        runtime.RunFrame();

        const float css = Engine::DisplayScaleOf(runtime.GetPlatform());
        // Taken before any drag. The later drags reuse its X, which a vertical scroll leaves as it
        // is.
        const Engine::Rect shown = card.ScreenRect();
        if (!c.Scrolls) {
            EXPECT_FLOAT_EQ(scroller.ScrollRange(), 0.0f);
            EXPECT_FLOAT_EQ(shown.Width, 600.0f);
            continue;
        }
        // 1080 reference pixels and margins on 360 CSS px: shrunk to the least share, and scrolling.
        EXPECT_NEAR(shown.Width / css, 600.0f * 0.5f * scroller.LeastShare, 0.5f);
        // The drags below mean nothing without room to scroll, so the test stops here if there is
        // none.
        ASSERT_GT(scroller.ScrollRange(), 0.0f);
        // shown.Width / 600 is the number of screen pixels per reference unit after shrinking, so
        // the card's top lies 16 reference units under the top of the screen.
        EXPECT_NEAR(shown.Y + shown.Height, static_cast<float>(c.Screen.y) - 16.0f * shown.Width / 600.0f, 1.0f)
            << "its top under the screen's top";
        // Y counts up from the bottom of the screen, so a negative value means the button starts
        // below its lower edge.
        EXPECT_LT(bottom.ScreenRect().Y, 0.0f) << "the bottom button starts out of view";

        // Presses, moves in four equal held steps and releases at the end point. A drag of 40
        // passes 10, 20, 30 and 40 pixels above the start. Positive values drag upwards, which
        // brings lower content into view.
        auto drag = [&](Vector2 from, float up) {
            input.Queue({from, true});
            runtime.RunFrame();
            for (int i = 1; i <= 4; ++i) {
                input.Queue({{from.x, from.y + up * static_cast<float>(i) / 4.0f}, true});
                runtime.RunFrame();
            }
            input.Queue({{from.x, from.y + up}, false});
            runtime.RunFrame();
        };
        // From a button: the button's drag, no scroll.
        const Engine::Rect t = top.ScreenRect();
        drag({t.X + t.Width * 0.5f, t.Y + t.Height * 0.5f}, 100.0f);
        EXPECT_FLOAT_EQ(scroller.Scroll(), 0.0f);
        // From the card: scrolls, and no further than its range however far the drag goes.
        drag({shown.X + 10.0f, static_cast<float>(c.Screen.y) * 0.5f}, 40.0f);
        EXPECT_GT(scroller.Scroll(), 0.0f);
        // Three screen heights is far more than the range, so the scroll has to stop at its limit.
        // The start, 10 pixels inside the card's left edge, is clear of the buttons, which sit in
        // its middle half.
        drag({shown.X + 10.0f, 10.0f}, static_cast<float>(c.Screen.y) * 3.0f);
        EXPECT_FLOAT_EQ(scroller.Scroll(), scroller.ScrollRange());
        // Read again after scrolling, since the button has moved since the first frame.
        const Engine::Rect b = bottom.ScreenRect();
        EXPECT_GE(b.Y, 0.0f) << "scrolled to its end, the bottom button is in view";
        const Vector2 at{b.X + b.Width * 0.5f, b.Y + b.Height * 0.5f};
        input.Queue({at, true});
        runtime.RunFrame();
        input.Queue({at, false});
        runtime.RunFrame();
        // Exactly one click, from the tap just made: none of the drags before it counted as a
        // click on this button.
        EXPECT_EQ(clicks, 1);
    }
}

// Sideways, the placers' own work in a frame's pass allocates nothing once the frame is steady.
TEST(SideBandsLayout, ASteadySidewaysPassAllocatesNothing)
{
    Engine::InjectedInput input;
    Engine::Runtime runtime(OptionsFor(input, {1280, 720}));
    // Not handed to the runtime, so RunFrame does not run it. It works only where it is called by
    // hand below, inside the counter.
    Engine::UiPass pass;
    runtime.CreateObject("EventSystem").AddComponent<Engine::EventDispatcher>();
    SceneObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    SceneObject& hud = runtime.CreateObject("Hud", &canvas);
    hud.AddComponent<Engine::Image>().Size = {0, 0};
    hud.AddComponent<Engine::SideBands>();
    SceneObject& panel = runtime.CreateObject("Panel", &canvas);
    panel.AddComponent<Engine::Image>().Size = {0, 0};
    panel.AddComponent<Engine::FitOrScroll>();
    // Four buttons for each placer: the left-hand ones at 80, 240, 400 and 560 below the top, the
    // cards at 300, 100, -100 and -300 from the middle.
    for (int i = 0; i < 4; ++i) {
        Button& top = runtime.CreateObject("top", &hud).AddComponent<Button>();
        top.Anchor = {0, 1};
        top.Offset = {90, -80.0f - 160.0f * static_cast<float>(i)};
        top.Size = {150, 150};
        Button& card = runtime.CreateObject("card", &panel).AddComponent<Button>();
        card.Offset = {0, 300.0f - 200.0f * static_cast<float>(i)};
        card.Size = {400, 150};
    }
    long counted = 0;
    // As in the steady-state test above, the first round is a warm-up and the second is counted.
    // The pointer just hovers, once in the left band and once in the middle of the window, so the
    // count covers placing and hit testing without a press.
    for (int round = 0; round < 2; ++round)
        for (const Vector2& at : {Vector2{100, 600}, Vector2{640, 360}}) {
            input.Queue({at, false});
            runtime.RunFrame();
            AllocationCounter counter;
            pass.Run();
            const long n = counter.Stop();
            if (round == 1)
                counted += n;
        }
    EXPECT_EQ(counted, 0);
}

} // namespace
