#include "services/GameAnalyticsSdk.h"
#include "support/Files.h"
#include "support/Tandrel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

nlohmann::json Outcome(int level, const std::string& swipes)
{
    std::vector<std::string> arguments{"--headless", "--assets", SourceAssets().string(), "--level",
                                       std::to_string(level), "--frames", "3000"};
    if (!swipes.empty()) {
        arguments.push_back("--swipes");
        arguments.push_back(swipes);
    }
    RunResult run = RunTandrel(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Outcome();
}

// An undo takes the last move of the path back exactly: a run with undos ends where the same
// run with each undone move taken out ends, in every field that describes the board and what
// the game says of it.
TEST(UndoRun, ARunWithUndosEndsWhereTheRunWithoutTheUndoneMovesEnds)
{
    struct Case {
        int Level;
        const char* WithUndos;
        const char* Without;
        int Undos;
    };
    const Case cases[] = {
        {5, "RZ", "", 1},           // back to the start
        {5, "RUZ", "R", 1},         // a merge taken back: the cube merged into stands again
        {5, "RUZZU", "U", 2},
        {5, "ULZRUZZZ", "", 2},     // undos with no move left do nothing
        {5, "LZ", "", 0},           // a swipe that moves nothing is no move to undo
        {5, "RHZ", "", 1},          // the hint shown for the undone position goes
        {40, "LZ", "", 1},          // a lost position undone: no longer lost, and judged again
        {40, "LZL", "L", 1},        // and lost again the same way
        {41, "UZD", "D", 1},
        {84, "RUZ", "R", 1},        // a mirrored pass
        {33, "RULDZZR", "R", 2},    // two moves of four taken back, then another made
        {40, "URDLZZRUZ", "U", 3},
    };
    const char* fields[] = {"player", "player_cell", "cubes", "painted", "swipes", "moves", "lost", "hint", "state"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Level) + " " + c.WithUndos);
        const nlohmann::json undone = Outcome(c.Level, c.WithUndos);
        const nlohmann::json plain = Outcome(c.Level, c.Without);
        for (const char* field : fields)
            EXPECT_EQ(undone[field], plain[field]) << field;
        EXPECT_EQ(undone["undos"], c.Undos);
        EXPECT_EQ(plain["undos"], 0);
    }
}

// Each undo that takes a move back is a design event of the level; one with nothing to take
// back is none.
TEST(UndoRun, EachUndoIsADesignEventOfTheLevel)
{
    TempDir data;
    const RunResult run = RunTandrel({"--headless", "--assets", SourceAssets().string(), "--data-dir", data.Path().string(),
                                      "--level", "5", "--swipes", "RUZZZ", "--frames", "3000"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::ifstream file(data.Path() / Wrappers::GameAnalyticsSdk::FileName);
    int undos = 0;
    for (std::string line; std::getline(file, line);)
        undos += line == R"({"kind":"design","name":"Undo:5"})" ? 1 : 0;
    EXPECT_EQ(undos, 2);
}

} // namespace
} // namespace Tandrel::Testing
