/*
 * Checks the small rules a move on the grid is made of: the step of a swipe, the world position of
 * a cell, whether a cube may enter a cell, and which passes are mirrored. The fixture keeps cells
 * and cubes in separate maps of GameData, both keyed by position, so a cube can be registered
 * where no cell is. The tests in Tandrel::Levels check the same entry decision and the mirroring
 * on plain values, without a world.
 */
#include "model/DirectionHelper.h"
#include "model/GameData.h"
#include "model/Entities.h"
#include "model/Occupancy.h"
#include "model/Rules.h"

#include "ecs/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Tandrel {
namespace {

using Engine::Vector2Int;

TEST(DirectionHelper, EachSwipeIsOneGridStep)
{
    struct Case {
        SwipeDirection Direction;
        Vector2Int Step;
    };
    const Case cases[] = {{SwipeDirection::Right, {1, 0}},
                          {SwipeDirection::Left, {-1, 0}},
                          {SwipeDirection::Up, {0, 1}},
                          {SwipeDirection::Down, {0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.Direction));
        const Vector2Int step = DirectionHelper::ToVector2Int(c.Direction);
        EXPECT_EQ(step.x, c.Step.x);
        EXPECT_EQ(step.y, c.Step.y);
    }
}

TEST(DirectionHelper, AnythingElseIsAnErrorNamingTheDirection)
{
    // None of these values is one of the four directions, so each must throw instead of giving a
    // zero step that would leave a cube in place.
    for (int32_t value : {0, 5, -1, 1000}) {
        SCOPED_TRACE(value);
        try {
            DirectionHelper::ToVector2Int(static_cast<SwipeDirection>(value));
            // Reached only when the call returns. An exception of another type passes the catch
            // below and fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("direction"), std::string::npos) << e.what();
        }
    }
}

TEST(DirectionHelper, GridToWorldLiesOnTheFloor)
{
    // Grid y becomes world z, and world y, the height, is 0.
    const Engine::Vector3 world = DirectionHelper::ToWorld({3, -2});
    EXPECT_EQ(world.x, 3.0f);
    EXPECT_EQ(world.y, 0.0f);
    EXPECT_EQ(world.z, -2.0f);
}

// A row of cells (0,0) (1,0) _ (3,0) (4,0): a 2 at (1,0), a 4 at (3,0), and a 2 registered
// at the gap (2,0) and outside the level at (9,9), where no cell is.
class GridRulesTest : public ::testing::Test {
protected:
    GridRulesTest()
    {
        for (Vector2Int p : {Vector2Int{0, 0}, Vector2Int{1, 0}, Vector2Int{3, 0}, Vector2Int{4, 0}}) {
            Ecs::Entity cell = World.NewEntity();
            cell.Emplace<Position>().value = p;
            Data.Cells[p] = cell;
        }
        Two = AddCube({1, 0}, 2);
        Four = AddCube({3, 0}, 4);
        // These two get an entry in Data.Cubes but none in Data.Cells, so a mover with an equal
        // number would merge there if the cell were not checked.
        AddCube({2, 0}, 2);
        AddCube({9, 9}, 2);
    }

    // Keeps the Position component equal to the key in Data.Cubes and adds no cell. A second cube
    // at the same place would take over the map entry while the first entity stayed in the world.
    Ecs::Entity AddCube(Vector2Int p, int32_t number)
    {
        Ecs::Entity cube = World.NewEntity();
        cube.Emplace<Cube>().Number = number;
        cube.Emplace<Position>().value = p;
        Data.Cubes[p] = cube;
        return cube;
    }

    Ecs::World World;
    GameData Data;
    Ecs::Entity Two;
    Ecs::Entity Four;
};

TEST_F(GridRulesTest, CanMoveToOnlyFreeCellsAndEqualCubes)
{
    struct Case {
        Vector2Int Next;
        int32_t Number;
        bool Open;
        const char* Why;
    };
    const Case cases[] = {
        {{0, 0}, 2, true, "free cell"},
        {{4, 0}, 8, true, "free cell, any number"},
        {{1, 0}, 2, true, "equal number merges"},
        {{3, 0}, 4, true, "equal number merges"},
        {{1, 0}, 4, false, "other number blocks"},
        {{3, 0}, 2, false, "other number blocks"},
        {{2, 0}, 2, false, "gap, even with an equal cube registered there"},
        {{9, 9}, 2, false, "outside, even with an equal cube registered there"},
        {{-1, 0}, 2, false, "outside"},
        {{5, 0}, 2, false, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Why) + " at (" + std::to_string(c.Next.x) + ", " + std::to_string(c.Next.y) +
                     ") with " + std::to_string(c.Number));
        // The mover is a bare component with a number and no position, so the answer rests on the
        // number and the target cell alone; how far away the cube is plays no part.
        Cube mover;
        mover.Number = c.Number;
        EXPECT_EQ(Occupancy::CanMoveTo(Data, mover, c.Next), c.Open);
    }
}

TEST_F(GridRulesTest, CanMoveToDoesNotAskWhetherTheCubeThereIsLeaving)
{
    // A cube marked as merged away still holds its cell until it is removed.
    Two.GetOrEmplace<Destroy>();
    Cube mover;
    mover.Number = 2;
    // Two is still the entry at (1, 0) in Data.Cubes and its number is still 2, so an equal mover
    // may enter.
    EXPECT_TRUE(Occupancy::CanMoveTo(Data, mover, {1, 0}));
}

TEST_F(GridRulesTest, GetCubeFindsTheRegisteredCubeOrNothing)
{
    EXPECT_EQ(Occupancy::GetCube(Data, {1, 0}), Two);
    EXPECT_EQ(Occupancy::GetCube(Data, {3, 0}), Four);
    // The first two are free cells and (7, 7) is no cell at all, yet the result is the same empty
    // entity. GetCube alone therefore cannot tell a free cell from the outside; CanMoveTo can.
    for (Vector2Int free : {Vector2Int{0, 0}, Vector2Int{4, 0}, Vector2Int{7, 7}}) {
        const Ecs::Entity none = Occupancy::GetCube(Data, free);
        EXPECT_EQ(none.Owner, nullptr);
        EXPECT_FALSE(none.IsAlive());
    }
}

TEST(ChangeState, MakesOneEventEntityWithTheState)
{
    Ecs::World world;
    Entities::ChangeState(world, State::Win);
    auto& events = world.GetFilter<Ecs::Filter<Ecs::Inc<ChangeStateEvent>>>();
    // ASSERT rather than EXPECT, since GetEntity(0) below needs an entity to read.
    ASSERT_EQ(events.GetCount(), 1);
    EXPECT_EQ(events.GetEntity(0).Get<ChangeStateEvent>().NewState, State::Win);
}

} // namespace
} // namespace Tandrel

namespace Tandrel::Levels {
namespace {

// The one decision every slide is made of, in the game and in the search alike.
TEST(EnterCell, StopsEntersOrMergesByTheCellAndWhatStandsOnIt)
{
    // Occupant carries either a cube's number or one of the markers CellEmpty and CellBlocked in
    // the same integer. Cell outweighs it: 2 moving onto 2 is a Stop where there is no cell, while
    // 4 onto 4 is a Merge where there is one.
    struct Case {
        const char* Name;
        bool Cell;
        int64_t Occupant;
        int64_t Moving;
        Entry Expected;
    };
    const Case cases[] = {
        {"no cell", false, CellEmpty, 2, Entry::Stop},
        {"no cell, an equal number listed there", false, 2, 2, Entry::Stop},
        {"an empty cell", true, CellEmpty, 2, Entry::Enter},
        {"an equal number", true, 4, 4, Entry::Merge},
        {"a different number", true, 8, 4, Entry::Stop},
        {"a registration that is no cube", true, CellBlocked, 2, Entry::Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(EnterCell(c.Cell, c.Occupant, c.Moving), c.Expected);
    }
}

// An odd cycle is mirrored by itself, and the flip flag mirrors an even one: cycle 2 is plain
// without the flag and mirrored with it.
TEST(MirroredPass, OddCyclesAndFlipLevels)
{
    EXPECT_FALSE(MirroredPass(0, false));
    EXPECT_TRUE(MirroredPass(1, false));
    EXPECT_FALSE(MirroredPass(2, false));
    EXPECT_TRUE(MirroredPass(2, true));
    // The mirrored place is the second argument less the first: 4 - 1 = 3.
    EXPECT_EQ(MirrorX(1.0f, 4.0f), 3.0f);
    // Truncated toward zero, not rounded down: -0.7 registers at 0.
    const Engine::Vector2Int cell = GridCell({-0.7f, 0.0f, 2.9f});
    EXPECT_EQ(cell.x, 0);
    // Grid y is read from world z, the reverse of ToWorld, and 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(cell.y, 2);
}

} // namespace
} // namespace Tandrel::Levels
