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

// Runs on one data folder, as a player's days with the game: each line tells the moves, the
// par found at the level's start, the stars of this win and the level's best kept so far.
TEST(HeadlessSwipes, TheLineTellsTheMovesTheParTheStarsAndTheBestKeptAcrossRuns)
{
    const TempDir data;
    struct Case {
        const char* Level;
        const char* Swipes;
        const char* State;
        int Moves;
        int Stars;
        int BestStars;
    };
    // T4 (level 3) is won in 5 at best; level 7 plays T2 again past the list, a level of its own.
    const Case cases[] = {
        {"3", "RLRLURDR", "Win", 8, 1, 1},
        {"3", "RLURDR", "Win", 6, 2, 2},
        {"3", "RL", "Playing", 2, 0, 2},    // no win, no stars, the best stays
        {"3", "RLUDR", "Win", 5, 3, 3},
        {"3", "HRLUDR", "Win", 5, 2, 3},   // after a hint
        {"3", "RLRLURDR", "Win", 8, 1, 3},
        {"7", "R", "Win", 1, 3, 3},
        {"1", "L", "Playing", 0, 0, 0},     // the scene played at 7, with no record of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Level) + " " + c.Swipes);
        RunResult run = RunTandrel({"--headless", "--assets", TestAssets().string(), "--data-dir", data.Path().string(),
                                    "--level", c.Level, "--swipes", c.Swipes, "--frames", "1200"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["state"], c.State);
        EXPECT_EQ(outcome["moves"], c.Moves);
        EXPECT_EQ(outcome["swipes"], c.Moves);
        EXPECT_EQ(outcome["par"], std::string(c.Level) == "3" ? 5 : 1);
        EXPECT_EQ(outcome["stars"], c.Stars);
        EXPECT_EQ(outcome["best_stars"], c.BestStars);
    }
}

// Where the search from the start has no exact answer there is no par: "par" and "stars" are
// null, won or not, and no stars are kept.
TEST(HeadlessSwipes, WithoutAParTheLineHasNoParAndNoStars)
{
    const AssetsCopy copy;
    std::vector<std::string> faults;
    // Two player's cubes side by side: their order decides every swipe along the row.
    const Levels::LevelMap map = Levels::ParseMap("target 8\nmap\n#  .  .  #\n@2 @2 .  4\n", "Two.txt", "Two", faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    copy.Write("scenes/Two.json", Levels::Dump(Levels::WriteScene(map)));
    copy.EditJson("configuration.json", [](nlohmann::json& settings) {
        settings["Levels"] = {"Two"};
        settings["NonRepeatLevelOffset"] = 0;
    });
    for (const char* swipes : {"D", "R"}) {
        SCOPED_TRACE(swipes);
        RunResult run = RunTandrel(
            {"--headless", "--assets", copy.Path().string(), "--level", "0", "--swipes", swipes, "--frames", "600"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        EXPECT_EQ(outcome["state"], std::string(swipes) == "R" ? "Win" : "Playing");
        EXPECT_EQ(outcome["moves"], std::string(swipes) == "R" ? 1 : 0);
        EXPECT_TRUE(outcome["par"].is_null());
        EXPECT_TRUE(outcome["stars"].is_null());
        EXPECT_EQ(outcome["best_stars"], 0);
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
