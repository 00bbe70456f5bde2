#include "model/Components.h"
#include "model/GameData.h"
#include "model/Rules.h"
#include "model/SceneData.h"
#include "model/Solver.h"
#include "systems/CheckLostSystem.h"
#include "systems/TestLevels.h"

#include "ecs/Systems.h"
#include "ecs/World.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The lost check alone on a board of the test's own, its frames run one at a time: the first
// search, from the level's start, is the par, whatever the board does while it runs.
namespace Tandrel {
namespace {

class ParSearch : public ::testing::Test {
protected:
    ParSearch()
    {
        const Testing::TestLevel& wide = Testing::WideTestLevel();
        sceneData = &runtime.CreateObject("Scene Data").AddComponent<SceneData>();
        sceneData->TargetNumber = wide.Target;
        Levels::Board board;
        board.Target = wide.Target;
        long long made = 0;
        for (std::size_t r = 0; r < wide.Rows.size(); ++r) {
            std::istringstream tokens(wide.Rows[r]);
            std::string token;
            for (int x = 0; tokens >> token; ++x) {
                const Engine::Vector2Int cell{x, static_cast<int32_t>(wide.Rows.size() - 1 - r)};
                if (token == "#")
                    continue;
                Ecs::Entity at = world.NewEntity();
                at.Emplace<Cell>();
                at.Emplace<Position>().value = cell;
                gameData.Cells[cell] = at;
                board.Cells.push_back(cell);
                if (token == ".")
                    continue;
                const bool isPlayer = token[0] == '@';
                const int32_t number = std::stoi(token.substr(isPlayer ? 1 : 0));
                Ecs::Entity cube = world.NewEntity();
                cube.Emplace<Cube>().Number = number;
                cube.Emplace<Position>().value = cell;
                cube.Emplace<CreationOrder>().value = ++made;
                if (isPlayer) {
                    cube.Emplace<Player>();
                    player = cube;
                }
                gameData.Cubes[cell] = cube;
                board.Cubes.push_back({cell, number, isPlayer});
            }
        }
        par = Levels::Solve(Levels::Compile(board)).Optimal;
        gameData.State = State::Playing;
        systems.Add<CheckLostSystem>();
        systems.Inject(gameData).Inject(*sceneData);
        systems.Init();
    }

    // One frame of the check; the first one begins the search and runs its first slice.
    void Run() { systems.Run(); }

    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    Ecs::World world;
    Ecs::Systems systems{world};
    GameData gameData;
    SceneData* sceneData = nullptr;
    Ecs::Entity player;
    int par = -1;
};

// The win is counted against the par at the start of the next frame, so a win found while the
// search from the start still runs finishes it in the frame of the win.
TEST_F(ParSearch, AWinFoundBeforeTheParIsKnownFinishesItsSearchAtOnce)
{
    Run();
    ASSERT_TRUE(gameData.ParSearching) << "the board's search must outlast a slice";
    ASSERT_EQ(gameData.Par, GameData::NoPar);
    world.NewEntity().Emplace<ChangeStateEvent>().NewState = State::Win;
    Run();
    EXPECT_FALSE(gameData.ParSearching);
    EXPECT_EQ(gameData.Par, par);
}

// Another state change on its way is no reason to search all at once.
TEST_F(ParSearch, OnlyAWinHurriesTheSearch)
{
    Run();
    ASSERT_TRUE(gameData.ParSearching);
    world.NewEntity().Emplace<ChangeStateEvent>().NewState = State::Playing;
    Run();
    EXPECT_TRUE(gameData.ParSearching);
}

// Slides under way, and a rest before the answer: the search from the start goes on, the
// check of the resting position waits for it, and then answers for that position.
TEST_F(ParSearch, TheSearchFromTheStartOutlastsSlidesAndTheCheckAtRestWaitsForIt)
{
    Run();
    ASSERT_TRUE(gameData.ParSearching);
    player.GetOrEmplace<Velocity>().Logic = {1, 0};
    Run();
    EXPECT_TRUE(gameData.ParSearching) << "still searching: not cancelled, not given up";
    EXPECT_FALSE(gameData.Checking) << "nothing is checked of a board in motion";
    player.Erase<Velocity>();
    int waited = 0;
    for (; waited < 1000 && gameData.ParSearching; ++waited) {
        Run();
        if (gameData.ParSearching) {
            EXPECT_TRUE(gameData.Checking) << "the check of the position waits for the par";
            EXPECT_EQ(gameData.BestMove, SwipeDirection::None);
        }
    }
    EXPECT_GT(waited, 1);
    EXPECT_EQ(gameData.Par, par);
    for (int i = 0; i < 1000 && gameData.Checking; ++i)
        Run();
    EXPECT_FALSE(gameData.Checking);
    EXPECT_NE(gameData.BestMove, SwipeDirection::None) << "the position at rest answered in its turn";
    EXPECT_EQ(gameData.Par, par);
}

// A level that ends (a state other than playing) before its search from the start has
// answered has no par.
TEST_F(ParSearch, ALevelLeftBeforeTheAnswerHasNoPar)
{
    Run();
    ASSERT_TRUE(gameData.ParSearching);
    gameData.State = State::Before;
    Run();
    EXPECT_FALSE(gameData.ParSearching);
    EXPECT_EQ(gameData.Par, GameData::NoPar);
}

} // namespace
} // namespace Tandrel
