/*
 * Checks how SDL mouse, finger, key and focus events become the pointer samples the game reads
 * frame by frame. The parameterized tests call the free conversion functions directly; the Tracker
 * tests build SDL events by hand, pass them to a PointerTracker and read the outcome with Take.
 * One Feed stands for what arrived between two frames and one Take for a frame, so how a test
 * groups its calls is part of what it checks. The tracker carries state from one Take to the next:
 * a press and its release come out in separate samples, and changes not yet delivered wait for
 * later calls.
 */
#include "engine/backends/SdlInput.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Engine::PointerSample;
using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Backends::PointerTracker;
using Tandrel::Testing::WindowEvent;

// --- Positions --------------------------------------------------------------------------------

struct MouseCase {
    // Also becomes the test's name through the generator below, so it must be unique in its table
    // and hold only letters, digits or underscores, as GoogleTest requires.
    const char* Name;
    int X, Y;
    // Window is in points, the unit of X and Y, and Drawable in pixels; their ratio is the scale,
    // 2 for {360, 640} against {720, 1280}.
    Vector2Int Window, Drawable;
    Vector2 Expected;
};

// GoogleTest finds this overload when it prints a parameter; without it a failing case would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const MouseCase& c) { return out << c.Name; }

class MousePosition : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MousePosition, LandsOnTheCentreOfItsPixelsCountedFromTheBottom)
{
    const MouseCase& c = GetParam();
    const Vector2 at = Engine::Backends::MousePointToPointer(c.X, c.Y, c.Window, c.Drawable);
    EXPECT_FLOAT_EQ(at.x, c.Expected.x);
    EXPECT_FLOAT_EQ(at.y, c.Expected.y);
}

// The half point is added before scaling and the flip uses the drawable's height: at (180, 320)
// with two pixels a point, x is 180.5 * 2 = 361 and y is 1280 - 320.5 * 2 = 639. A window size of
// zero must not be divided by; that case expects a scale of one, so (10, 10) gives 10.5 and 100 -
// 10.5 = 89.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MousePosition,
    ::testing::Values(MouseCase{"TopLeftPoint", 0, 0, {720, 1280}, {720, 1280}, {0.5f, 1279.5f}},
                      MouseCase{"BottomRightPoint", 719, 1279, {720, 1280}, {720, 1280}, {719.5f, 0.5f}},
                      MouseCase{"Centre", 360, 640, {720, 1280}, {720, 1280}, {360.5f, 639.5f}},
                      // Two pixels a point: a point covers a 2x2 block, the pointer is its centre.
                      MouseCase{"HighDpiTopLeft", 0, 0, {360, 640}, {720, 1280}, {1.0f, 1279.0f}},
                      MouseCase{"HighDpiMiddle", 180, 320, {360, 640}, {720, 1280}, {361.0f, 639.0f}},
                      MouseCase{"NoWindowSizeYet", 10, 10, {0, 0}, {100, 100}, {10.5f, 89.5f}}),
    [](const auto& test) { return std::string(test.param.Name); });

struct FingerCase {
    const char* Name;
    float X, Y;
    Vector2 Expected;
};

std::ostream& operator<<(std::ostream& out, const FingerCase& c) { return out << c.Name; }

class FingerPosition : public ::testing::TestWithParam<FingerCase> {};

// A finger position is a fraction of the window, not a point with an area, so no half pixel is
// added: (0.25, 0.25) is 0.25 * 720 = 180 across and (1 - 0.25) * 1280 = 960 up. The far edges
// therefore land on 720 and 1280 themselves.
TEST_P(FingerPosition, ScalesTheUnitSquareToPixelsWithYUp)
{
    const FingerCase& c = GetParam();
    const Vector2 at = Engine::Backends::FingerToPointer(c.X, c.Y, {720, 1280});
    EXPECT_FLOAT_EQ(at.x, c.Expected.x);
    EXPECT_FLOAT_EQ(at.y, c.Expected.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, FingerPosition,
                         ::testing::Values(FingerCase{"TopLeft", 0.0f, 0.0f, {0.0f, 1280.0f}},
                                           FingerCase{"BottomRight", 1.0f, 1.0f, {720.0f, 0.0f}},
                                           FingerCase{"Centre", 0.5f, 0.5f, {360.0f, 640.0f}},
                                           FingerCase{"UpperQuarter", 0.25f, 0.25f, {180.0f, 960.0f}}),
                         [](const auto& test) { return std::string(test.param.Name); });

// --- Keys -------------------------------------------------------------------------------------

struct KeyCase {
    // A scancode names a physical key, so the W, A, S, D cases hold by position whatever the
    // keyboard layout prints on them.
    SDL_Scancode Key;
    // 1 is right, 2 left, 3 up and 4 down; 0 means the key gives no direction.
    int32_t Direction;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << SDL_GetScancodeName(c.Key); }

class DirectionKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DirectionKey, MapsToTheGamesDirectionNumber)
{
    EXPECT_EQ(Engine::Backends::DirectionKeyFor(GetParam().Key), GetParam().Direction)
        << SDL_GetScancodeName(GetParam().Key);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionKey,
                         ::testing::Values(KeyCase{SDL_SCANCODE_RIGHT, 1}, KeyCase{SDL_SCANCODE_D, 1},
                                           KeyCase{SDL_SCANCODE_LEFT, 2}, KeyCase{SDL_SCANCODE_A, 2},
                                           KeyCase{SDL_SCANCODE_UP, 3}, KeyCase{SDL_SCANCODE_W, 3},
                                           KeyCase{SDL_SCANCODE_DOWN, 4}, KeyCase{SDL_SCANCODE_S, 4},
                                           KeyCase{SDL_SCANCODE_ESCAPE, 0}, KeyCase{SDL_SCANCODE_SPACE, 0},
                                           KeyCase{SDL_SCANCODE_Q, 0}, KeyCase{SDL_SCANCODE_RETURN, 0}));

// --- The tracker ------------------------------------------------------------------------------

SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMove(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Takes x and y as fractions from 0 to 1 with y down; the id is what ties a finger's later motion
// and release to its press.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Fills in the scancode but no keycode, so it suits keys recognised by position; KeyByMeaning sets
// both.
SDL_Event Key(SDL_Scancode code, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// On a 100×100 window a mouse at (x, y) is the pointer at (x + 0.5, 99.5 - y).
class Tracker : public ::testing::Test {
protected:
    // The sizes go in before any event because positions are worked out from them; equal sizes
    // keep the scale at one.
    Tracker() { tracker.SetSizes({100, 100}, {100, 100}); }

    void Feed(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& e : events)
            tracker.Handle(e);
    }

    PointerTracker tracker;
};

::testing::AssertionResult Is(const PointerSample& s, bool held, Vector2 at)
{
    // Compares exactly, unlike the EXPECT_FLOAT_EQ checks above, which allow a few units of
    // rounding. That tight match also tells a finger from its mouse copy, which lands half a pixel
    // away.
    if (s.Held == held && s.Position.x == at.x && s.Position.y == at.y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << (s.Held ? "held" : "up") << " at (" << s.Position.x << ", "
                                         << s.Position.y << "), expected " << (held ? "held" : "up") << " at (" << at.x
                                         << ", " << at.y << ")";
}

TEST_F(Tracker, ADragAcrossFramesFollowsThePointer)
{
    Feed({MouseMove(10, 50), MouseButton(true, 10, 50)});
    EXPECT_TRUE(Is(tracker.Take(), true, {10.5f, 49.5f}));
    // Moves within one frame merge, so the sample shows only the last: 30 + 0.5 across and 99.5 -
    // 50 = 49.5 up.
    Feed({MouseMove(20, 50), MouseMove(30, 50)});
    EXPECT_TRUE(Is(tracker.Take(), true, {30.5f, 49.5f}));
    Feed({MouseButton(false, 30, 50)});
    EXPECT_TRUE(Is(tracker.Take(), false, {30.5f, 49.5f}));
    // Nothing new: the last state stays.
    EXPECT_TRUE(Is(tracker.Take(), false, {30.5f, 49.5f}));
}

TEST_F(Tracker, ATapBetweenTwoFramesIsAPressThenARelease)
{
    // Both events come before the first Take. Keeping only the latest state would report the
    // button as up and lose the tap.
    Feed({MouseButton(true, 40, 40), MouseButton(false, 40, 40)});
    EXPECT_TRUE(Is(tracker.Take(), true, {40.5f, 59.5f}));
    EXPECT_TRUE(Is(tracker.Take(), false, {40.5f, 59.5f}));
}

TEST_F(Tracker, AFlickBetweenTwoFramesKeepsWhereItStartedAndEnded)
{
    // The swipe is read from the press position to the release position; merging the moves
    // into the press would make it a tap.
    Feed({MouseButton(true, 10, 50), MouseMove(50, 50), MouseMove(90, 50), MouseButton(false, 90, 50)});
    // The move through 50 gets no sample of its own: the press stays at 10.5 and the release
    // carries 90.5.
    EXPECT_TRUE(Is(tracker.Take(), true, {10.5f, 49.5f}));
    EXPECT_TRUE(Is(tracker.Take(), false, {90.5f, 49.5f}));
}

TEST_F(Tracker, TwoTapsInOneFrameAreFourFrames)
{
    // Each change of the button needs its own Take, so the second press must queue behind the
    // first release instead of overwriting it.
    Feed({MouseButton(true, 10, 10), MouseButton(false, 10, 10), MouseButton(true, 80, 80), MouseButton(false, 80, 80)});
    EXPECT_TRUE(Is(tracker.Take(), true, {10.5f, 89.5f}));
    EXPECT_TRUE(Is(tracker.Take(), false, {10.5f, 89.5f}));
    EXPECT_TRUE(Is(tracker.Take(), true, {80.5f, 19.5f}));
    EXPECT_TRUE(Is(tracker.Take(), false, {80.5f, 19.5f}));
}

TEST_F(Tracker, OtherMouseButtonsAreNotThePointer)
{
    Feed({MouseButton(true, 10, 10, 0, SDL_BUTTON_RIGHT)});
    EXPECT_FALSE(tracker.Take().Held);
    Feed({MouseButton(true, 10, 10, 0, SDL_BUTTON_MIDDLE)});
    EXPECT_FALSE(tracker.Take().Held);
}

TEST_F(Tracker, TheFirstFingerIsThePointerAndItsMouseCopyIsIgnored)
{
    // The finger gives (50, 75), while its mouse copy at (50, 25) would give (50.5, 74.5), so the
    // exact check shows which event was used.
    Feed({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), MouseButton(true, 50, 25, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(Is(tracker.Take(), true, {50.0f, 75.0f}));
    // The copied move is put far off on purpose: if it were followed, the sample would read (10.5,
    // 89.5).
    Feed({Finger(SDL_FINGERMOTION, 7, 0.75f, 0.25f), MouseMove(10, 10, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(Is(tracker.Take(), true, {75.0f, 75.0f}));
    // The copy's release must not end the touch either.
    Feed({MouseButton(false, 75, 25, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(tracker.Take().Held);
    Feed({Finger(SDL_FINGERUP, 7, 0.75f, 0.25f)});
    EXPECT_TRUE(Is(tracker.Take(), false, {75.0f, 75.0f}));
}

TEST_F(Tracker, APointerIsATouchFromAFingerDownUntilTheMouseMoves)
{
    EXPECT_FALSE(tracker.Touching());
    Feed({Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), MouseButton(true, 50, 50, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(tracker.Touching());
    // Lifted, the finger is still the last pointer; the touch's own mouse copy changes nothing.
    Feed({Finger(SDL_FINGERUP, 4, 0.5f, 0.5f), MouseButton(false, 50, 50, SDL_TOUCH_MOUSEID),
          MouseMove(60, 60, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(tracker.Touching());
    Feed({MouseMove(60, 60)});
    EXPECT_FALSE(tracker.Touching());
    // Finger 5 is never lifted, so the mouse press that follows must end the touch even while a
    // finger is down.
    Feed({Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    Feed({MouseButton(true, 10, 10)});
    EXPECT_FALSE(tracker.Touching());
}

TEST_F(Tracker, ASecondFingerNeitherMovesNorEndsTheFirst)
{
    Feed({Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f)});
    EXPECT_TRUE(Is(tracker.Take(), true, {10.0f, 90.0f}));
    // The second finger goes down, moves and lifts within one frame, while the sample must stay
    // held at the first finger's (10, 90).
    Feed({Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 2, 0.8f, 0.8f)});
    EXPECT_TRUE(Is(tracker.Take(), true, {10.0f, 90.0f}));
    // No motion comes before this release, so the final x of 20 has to be read from the release
    // event itself.
    Feed({Finger(SDL_FINGERUP, 1, 0.2f, 0.1f)});
    EXPECT_TRUE(Is(tracker.Take(), false, {20.0f, 90.0f}));
    // With the first one gone, the next finger down is the pointer.
    Feed({Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
    EXPECT_TRUE(Is(tracker.Take(), true, {50.0f, 50.0f}));
}

TEST_F(Tracker, LosingFocusEndsAPressThatWillNeverSeeItsRelease)
{
    Feed({MouseButton(true, 30, 30)});
    EXPECT_TRUE(tracker.Take().Held);
    // Focus loss supplies the missing release at the last known position, here the move to 35,
    // giving 35.5 and 99.5 - 30 = 69.5.
    Feed({MouseMove(35, 30), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(Is(tracker.Take(), false, {35.5f, 69.5f}));
    // A release arriving late changes nothing.
    Feed({MouseButton(false, 35, 30)});
    EXPECT_FALSE(tracker.Take().Held);
}

TEST_F(Tracker, KeysArriveOnePerFrameInOrderAndRepeatsAreDropped)
{
    // Directions queue one to a frame, but Escape does not wait behind them: though fed after W,
    // it arrives in the first sample beside the right key. Had the repeat been kept, the second
    // sample would read 1 instead of 3.
    Feed({Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_RIGHT, 1), Key(SDL_SCANCODE_W), Key(SDL_SCANCODE_ESCAPE),
          Key(SDL_SCANCODE_SPACE)});
    PointerSample first = tracker.Take();
    EXPECT_EQ(first.DirectionKey, 1);
    EXPECT_TRUE(first.BackKey);
    PointerSample second = tracker.Take();
    EXPECT_EQ(second.DirectionKey, 3);
    EXPECT_FALSE(second.BackKey);
    PointerSample third = tracker.Take();
    EXPECT_EQ(third.DirectionKey, 0);
    EXPECT_FALSE(third.BackKey);
}

// The keys named by their meaning, as the layout puts them: Enter, Space, R, Backspace, Z.
SDL_Event KeyByMeaning(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    // Filled in from the keycode so that the event carries both, as a real one does; the test can
    // then also check that none of these keys counts as a direction.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST_F(Tracker, EnterAndSpaceConfirmRRestartsAndTheUndoKeysUndo)
{
    struct Case {
        const char* Name;
        SDL_Event Event;
        bool Confirm, Restart, Undo;
    };
    // Modifiers decide some cases: Shift leaves R a restart while Ctrl or Cmd cancels it, and Z
    // undoes only with Ctrl.
    const Case cases[] = {
        {"Enter", KeyByMeaning(SDLK_RETURN), true, false, false},
        {"the keypad's Enter", KeyByMeaning(SDLK_KP_ENTER), true, false, false},
        {"Space", KeyByMeaning(SDLK_SPACE), true, false, false},
        {"a held Enter is one press", KeyByMeaning(SDLK_RETURN, KMOD_NONE, 1), false, false, false},
        {"R", KeyByMeaning(SDLK_r), false, true, false},
        {"Shift+R", KeyByMeaning(SDLK_r, KMOD_LSHIFT), false, true, false},
        {"Ctrl+R is the browser's reload", KeyByMeaning(SDLK_r, KMOD_LCTRL), false, false, false},
        {"Cmd+R", KeyByMeaning(SDLK_r, KMOD_LGUI), false, false, false},
        {"Backspace", KeyByMeaning(SDLK_BACKSPACE), false, false, true},
        {"Ctrl+Z", KeyByMeaning(SDLK_z, KMOD_LCTRL), false, false, true},
        {"Z alone", KeyByMeaning(SDLK_z), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new tracker for each case keeps one key's queued or held state out of the next; the
        // fixture's own tracker is not used here.
        PointerTracker fresh;
        fresh.SetSizes({100, 100}, {100, 100});
        fresh.Handle(c.Event);
        const PointerSample sample = fresh.Take();
        EXPECT_EQ(sample.ConfirmKey, c.Confirm);
        EXPECT_EQ(sample.RestartKey, c.Restart);
        EXPECT_EQ(sample.UndoKey, c.Undo);
        EXPECT_EQ(sample.DirectionKey, 0);
        // A press is one frame's.
        const PointerSample next = fresh.Take();
        EXPECT_FALSE(next.ConfirmKey || next.RestartKey || next.UndoKey);
    }
}

TEST_F(Tracker, MouseYIsFlippedOnAHighDpiWindow)
{
    // Replaces the fixture's sizes with two pixels a point: the press at (0, 0) becomes 0.5 * 2 =
    // 1 across and 1280 - 1 = 1279 up, which shows that the tracker passes both sizes on to the
    // conversion.
    tracker.SetSizes({360, 640}, {720, 1280});
    Feed({MouseButton(true, 0, 0)});
    EXPECT_TRUE(Is(tracker.Take(), true, {1.0f, 1279.0f}));
}

} // namespace
