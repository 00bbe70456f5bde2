/*
 * Checks which SDL events count as the app going out of sight, and that a live PauseWatch calls
 * back for those events. The first part puts a table of events through IsPauseEvent; the second
 * pushes events into SDL's real queue and counts the callbacks. The queue belongs to the whole
 * process, so the fixture starts the event subsystem and empties the queue again around each test.
 */
#include "engine/backends/PauseWatch.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using Engine::Backends::IsPauseEvent;
using Engine::Backends::PauseWatch;
using Tandrel::Testing::AppEvent;
using Tandrel::Testing::WindowEvent;

struct PauseCase {
    const char* Name;
    SDL_Event Event;
    bool Pauses;
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) { return out << c.Name; }

// Defined above the suite that uses it, because ValuesIn reads the table during static
// initialisation, which runs from top to bottom within a file.
const PauseCase PauseCases[] = {
    {"WillEnterBackground", AppEvent(SDL_APP_WILLENTERBACKGROUND), true},
    {"DidEnterBackground", AppEvent(SDL_APP_DIDENTERBACKGROUND), true},
    {"Minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), true},
    {"Hidden", WindowEvent(SDL_WINDOWEVENT_HIDDEN), true},
    // Coming back, or losing only the keyboard, leaves the app in sight.
    {"WillEnterForeground", AppEvent(SDL_APP_WILLENTERFOREGROUND), false},
    {"DidEnterForeground", AppEvent(SDL_APP_DIDENTERFOREGROUND), false},
    {"Restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), false},
    {"Shown", WindowEvent(SDL_WINDOWEVENT_SHOWN), false},
    {"FocusLost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
    {"Resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), false},
    {"KeyDown", AppEvent(SDL_KEYDOWN), false},
    // Quitting has its own, slower path: the store's close checkpoints everything.
    {"Quit", AppEvent(SDL_QUIT), false},
};

class PauseEvent : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseEvent, IsTheAppLeavingSight) { EXPECT_EQ(IsPauseEvent(GetParam().Event), GetParam().Pauses); }

INSTANTIATE_TEST_SUITE_P(Cases, PauseEvent, ::testing::ValuesIn(PauseCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// The watch hears an event as it is pushed, before any loop polls the queue, and only while
// it lives.
class PauseWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override
    {
        // The tests do not poll, so what they pushed is still queued here and is dropped before
        // the subsystem stops.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. It takes a non-const pointer, hence the copy.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
};

TEST_F(PauseWatchTest, CallsBackForEachPauseEventAsItIsPushed)
{
    int pauses = 0;
    // Held in an optional so that the test can end the watch midway with reset.
    std::optional<PauseWatch> watch(std::in_place, [&pauses] { ++pauses; });
    Push(AppEvent(SDL_APP_WILLENTERBACKGROUND));
    EXPECT_EQ(pauses, 1);
    // Neither of these two is a pause, so the count stays at 1 until the window is minimised.
    Push(WindowEvent(SDL_WINDOWEVENT_EXPOSED));
    Push(AppEvent(SDL_KEYDOWN));
    EXPECT_EQ(pauses, 1);
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(pauses, 2);
    watch.reset();
    // The same kind of event that would count with a live watch; the count stays at 2 because the
    // watch is gone.
    Push(AppEvent(SDL_APP_DIDENTERBACKGROUND));
    EXPECT_EQ(pauses, 2);
}

} // namespace
