#include "app/levels/MapReader.h"
#include "app/levels/SceneWriter.h"
#include "support/Files.h"
#include "support/Tandrel.h"
#include "systems/TestLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// the game has said the level is lost, once the check of the last position is done. On this
// board the 2 beside the player's cube must be taken first: up or down and the level is lost.
TEST(HeadlessSwipes, TheLetterHShowsTheHintAndTheLineSaysWhetherTheLevelIsLost)
{
    const AssetsCopy copy;
    std::vector<std::string> faults;
    const Levels::LevelMap map =
        Levels::ParseMap("target 16\nmap\n.  .  4  4\n8  @2 2  #\n.  .  .  .\n", "Trap.txt", "Trap", faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    copy.Write("scenes/Trap.json", Levels::Dump(Levels::WriteScene(map)));
    copy.EditJson("configuration.json", [](nlohmann::json& settings) {
        settings["Levels"] = {"Trap"};
        settings["NonRepeatLevelOffset"] = 0;
    });
    struct Case {
        const char* Swipes;
        nlohmann::json Hint;
        bool Lost;
    };
    const Case cases[] = {
        {"H", "R", false},
        {"RH", "U", false},     // the next swipe's hint, from where the cube came to rest
        {"HR", nullptr, false}, // a slide takes the hint away
        {"U", nullptr, true},   // a dead end, said without a hint
        {"UH", nullptr, true},  // there the hint points at the restart button
        {"L", nullptr, false},  // nothing asked: no hint, and the level can still be won
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Swipes);
        RunResult run = RunTandrel(
            {"--headless", "--assets", copy.Path().string(), "--level", "0", "--swipes", c.Swipes, "--frames", "600"});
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
