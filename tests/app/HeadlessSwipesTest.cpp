#include "support/Tandrel.h"
#include "systems/TestLevels.h"

#include <gtest/gtest.h>

namespace Tandrel::Testing {
namespace {

// --swipes drives the real input path; the outcome line describes the board at the end.
TEST(HeadlessSwipes, ASolvingSequenceEndsOnTheWinScreen)
{
    RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--level", "0", "--swipes", "R", "--frames", "600"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const nlohmann::json outcome = run.Outcome();
    EXPECT_EQ(outcome["scene"], "T1");
    EXPECT_EQ(outcome["state"], "Win");
    EXPECT_EQ(outcome["win_screen"], true);
    EXPECT_EQ(outcome["target"], 4);
    EXPECT_EQ(outcome["player"], 4);
    EXPECT_EQ(outcome["player_cell"], nlohmann::json::array({3, 0}));
    EXPECT_EQ(outcome["swipes"], 1);
    EXPECT_EQ(outcome["cubes"], 1);
    EXPECT_EQ(outcome["painted"], 4);
    EXPECT_EQ(outcome["current_level"], 1);
    // The run ends 30 frames after the win screen, long before the frame limit.
    EXPECT_LT(outcome["frames"].get<int>(), 200);
}

TEST(HeadlessSwipes, BlockedLettersArePerformedAndLettersAfterTheWinAreNot)
{
    struct Case {
        const char* Swipes;
        int Swipe;
        const char* State;
    };
    const Case cases[] = {
        {"L", 0, "Playing"},   // against the edge: nothing moves
        {"LR", 1, "Win"},      // the blocked swipe costs nothing
        {"RL", 1, "Win"},      // after the win nothing more is played
        {"D", 0, "Playing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Swipes);
        RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--level", "0", "--swipes", c.Swipes, "--frames", "600"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["swipes"], c.Swipe);
        EXPECT_EQ(outcome["state"], c.State);
        if (std::string(c.State) == "Playing") {
            EXPECT_EQ(outcome["player_cell"], nlohmann::json::array({0, 0}));
            EXPECT_EQ(outcome["win_screen"], false);
            EXPECT_EQ(outcome["cubes"], 2);
        }
    }
}

// The skip offer appears after a stretch without a merge; the line says whether it shows, and
// which skin the player wears.
TEST(HeadlessSwipes, TheOutcomeTellsWhetherTheSkipOfferShowsAndWhichSkinIsOn)
{
    struct Case {
        const char* Frames;
        bool Skip;
    };
    // 15 seconds without a merge, at 60 frames a second, after the level's start in frame 2:
    // a run of 903 frames ends on the frame exactly 15 s later, which is not yet more.
    const Case cases[] = {{"600", false}, {"903", false}, {"904", true}, {"1200", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Frames);
        RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--level", "0", "--frames", c.Frames});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["skip_button"], c.Skip);
        EXPECT_EQ(outcome["skin"], 0);
    }
}

// B presses the back key: on the bare game screen it closes the game, so nothing after it is
// played; on the win screen it does nothing, and the run ends as after any win.
TEST(HeadlessSwipes, TheLetterBPressesTheBackKey)
{
    struct Case {
        const char* Swipes;
        int Swipe;
        const char* State;
        bool WinScreen;
    };
    const Case cases[] = {
        {"BR", 0, "Playing", false}, // closed before the winning swipe
        {"LBR", 0, "Playing", false},
        {"RB", 1, "Win", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Swipes);
        RunResult run = RunTandrel(
            {"--headless", "--assets", TestAssets().string(), "--level", "0", "--swipes", c.Swipes, "--frames", "600"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["swipes"], c.Swipe);
        EXPECT_EQ(outcome["state"], c.State);
        EXPECT_EQ(outcome["win_screen"], c.WinScreen);
        EXPECT_EQ(run.Err.find("Back key: closing the game") != std::string::npos, !c.WinScreen) << run.Err;
    }
}

// H presses the hint button once the cubes rest; the line tells the hint shown and whether
// the game has said the level is lost, once the check of the last position is done.
TEST(HeadlessSwipes, TheLetterHShowsTheHintAndTheLineSaysWhetherTheLevelIsLost)
{
    struct Case {
        const char* Level;
        const char* Swipes;
        nlohmann::json Hint;
        bool Lost;
    };
    const Case cases[] = {
        {"3", "H", "R", false},
        {"3", "RH", "L", false},      // the next swipe's hint, from where the cube came to rest
        {"3", "HR", nullptr, false},  // a slide takes the hint away
        {"4", "U", nullptr, true},    // a dead end, said without a hint
        {"4", "UH", nullptr, true},   // there the hint points at the restart button
        {"0", "L", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.Level + ", " + c.Swipes);
        RunResult run = RunTandrel({"--headless", "--level", c.Level, "--swipes", c.Swipes, "--frames", "600"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["hint"], c.Hint);
        EXPECT_EQ(outcome["lost"], c.Lost);
        EXPECT_EQ(outcome["state"], "Playing");
    }
}

TEST(HeadlessSwipes, BadLettersAreRefused)
{
    RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--swipes", "RX"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("--swipes"), std::string::npos);
}

} // namespace
} // namespace Tandrel::Testing
