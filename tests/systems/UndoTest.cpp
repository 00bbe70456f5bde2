/*
 * Plays moves on the T4 board, takes them back with the undo key and checks that the board is
 * exactly as before and that nothing piles up. Now() takes a comparable snapshot of the game data
 * and ObjectCount() walks the scene tree. Snapshots are taken a few frames after the cube has come
 * to rest or the undo has ended, so boards are compared in a settled state.
 */
#include "systems/PuzzleFixture.h"

#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace Tandrel::Testing {
namespace {

class UndoTest : public PuzzleFixture {
protected:
    // Everything an undo must put back, cell by cell: the cubes with their numbers, which are
    // the player's, and each cell's paint (the very block it showed).
    struct Board {
        std::map<std::pair<int, int>, std::pair<int32_t, bool>> Cubes;
        // Compared by address: another block with the same colours counts as a difference. These
        // pointers own nothing and are not read through, just compared.
        std::map<std::pair<int, int>, const Engine::ColorBlock*> Paint;
        int32_t Swipes = 0;
        int32_t Moves = 0;
        bool operator==(const Board& other) const
        {
            // The count of undos is left out on purpose of this comparison: it grows with every
            // undo, so no board would match its earlier self.
            return std::tie(Cubes, Paint, Swipes, Moves) == std::tie(other.Cubes, other.Paint, other.Swipes, other.Moves);
        }
    };

    Board Now()
    {
        Board board;
        for (const auto& [cell, entity] : Data()->Cubes)
            board.Cubes[{cell.x, cell.y}] = {entity.Get<Cube>().Number, entity.Has<Player>()};
        for (const auto& [cell, entity] : Data()->Cells) {
            const CellView* view = CellViewOf(entity);
            const Engine::MeshRenderer* renderer = view ? view->Renderer.Get() : nullptr;
            // A cell without a view or renderer is recorded as null, so losing or gaining one also
            // shows up as a difference.
            board.Paint[{cell.x, cell.y}] = renderer ? renderer->PropertyBlock().get() : nullptr;
        }
        board.Swipes = Data()->SwipeNumber;
        board.Moves = Data()->Moves;
        return board;
    }

    // Walks the tree with its own stack instead of recursion. Inactive objects are not filtered
    // out, so leftovers that were merely hidden are counted too.
    std::size_t ObjectCount()
    {
        std::size_t count = 0;
        std::vector<const Engine::SceneObject*> open;
        for (const Engine::SceneObject* root : runtime->RootObjects())
            open.push_back(root);
        while (!open.empty()) {
            const Engine::SceneObject* object = open.back();
            open.pop_back();
            ++count;
            for (const auto& child : object->Children())
                open.push_back(child.get());
        }
        return count;
    }
};

TEST_F(UndoTest, EachUndoPutsTheBoardBackAsItWasBeforeThatMove)
{
    Boot(3); // T4: R U L D R wins, with merges on the way
    UntilReady();
    // Entry n is the board after n moves: five entries, from the start to the board after D.
    std::vector<Board> before{Now()};
    for (char move : std::string("RULD")) {
        Play(std::string(1, move));
        Frames(2);
        before.push_back(Now());
    }
    ASSERT_EQ(before.back().Moves, 4);
    ASSERT_LT(before.back().Cubes.size(), before.front().Cubes.size()) << "the moves merged cubes away";
    for (int undone = 4; undone > 0; --undone) {
        SCOPED_TRACE(undone);
        PressUndo();
        // Taking back move 4 has to give entry 3, the board after three moves, and raise Undos to
        // 5 - 4 = 1; the last round gives entry 0 and Undos 4.
        EXPECT_TRUE(Now() == before[static_cast<std::size_t>(undone - 1)]);
        EXPECT_EQ(Data()->Undos, 5 - undone);
    }
    // At the start there is nothing more to take back.
    PressUndo();
    EXPECT_TRUE(Now() == before.front());
    EXPECT_EQ(Data()->Undos, 4);
    // And the level is still won the way it was.
    Play("RULDR");
    // Merges run 2 + 2 = 4, 4 + 4 = 8 and 8 + 8 = 16, the target, so a wrong number left by an
    // undo would spoil the win.
    EXPECT_EQ(Data()->State, State::Win);
}

TEST_F(UndoTest, AHundredUndosLeaveNoObjectOrTweenBehind)
{
    Boot(3);
    UntilReady();
    const Board start = Now();
    Play("R");
    Frames(2);
    const Board moved = Now();
    // Without a real move the comparisons in the loop would hold for nothing.
    ASSERT_FALSE(moved == start);
    PressUndo();
    // The baseline is taken after one full round, so whatever the first move and undo create once
    // and keep is already in it. Growth in the next hundred rounds is then a leak.
    const std::size_t objects = ObjectCount();
    const std::size_t tweens = runtime->GetTweens().ActiveCount();
    for (int i = 0; i < 100; ++i) {
        Play("R");
        Frames(2);
        ASSERT_TRUE(Now() == moved) << "round " << i;
        PressUndo();
        ASSERT_TRUE(Now() == start) << "round " << i;
    }
    // Half a second of game time at the fixed step of 1/60, for running tweens and pending
    // removals to finish before the counts.
    Frames(30);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(runtime->GetTweens().ActiveCount(), tweens);
}

} // namespace
} // namespace Tandrel::Testing
