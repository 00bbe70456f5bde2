/*
 * Holds the sliced win search against the full solver, which serves as the reference for verdicts
 * and shortest distances. Boards are drawn as text and compiled into rules; a search is then begun
 * on them and stepped until it leaves Searching. The tests cover hand-made boards, the positions
 * reachable from a larger one, the cap on positions, swipes whose result depends on the order of
 * the cubes, the par and cancelling. Begin has to come before Step, and one search object is used
 * for many questions in turn.
 */
#include "model/Rules.h"
#include "model/Solver.h"
#include "model/WinSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Tandrel::Levels {
namespace {

using Verdict = WinSearch::Verdict;

// Rows drawn as a level map is, the far edge first: "." a cell, "#" none, "N" a cube, "@N"
// a player's cube.
Rules Drawn(int32_t target, const std::vector<std::string>& rows)
{
    Board board;
    board.Target = target;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::istringstream tokens(rows[r]);
        std::string token;
        for (int x = 0; tokens >> token; ++x) {
            // The first row drawn gets the highest y, so Up leads towards the top of the drawing.
            // With two rows, row 0 lies at y 1 and row 1 at y 0.
            const Engine::Vector2Int cell{x, static_cast<int32_t>(rows.size() - 1 - r)};
            if (token == "#")
                continue;
            // The cell is added before the token is looked at further, so a cube always has a cell
            // under it. A "#" adds none but still takes up its column.
            board.Cells.push_back(cell);
            if (token == ".")
                continue;
            const bool player = token[0] == '@';
            board.Cubes.push_back({cell, std::stoi(token.substr(player ? 1 : 0)), player});
        }
    }
    return Compile(board);
}

// Runs one question to its end in steps of the given slice. The bound on the loop turns a search
// that does not finish into a failed expectation, since Searching is then returned, instead of a
// hanging test.
Verdict Ask(WinSearch& search, const Rules& rules, int slice, uint64_t cap = 1'000'000)
{
    search.Begin(rules, rules.Start, cap);
    Verdict verdict = search.Result();
    for (int i = 0; i < 1'000'000 && verdict == Verdict::Searching; ++i)
        verdict = search.Step(slice);
    return verdict;
}

TEST(WinSearch, AnswersWhatTheSolverFindsFromTheStart)
{
    struct Case {
        const char* Name;
        int32_t Target;
        std::vector<std::string> Rows;
        Verdict Expected;
        int Distance;
        char First; // 0: no swipe to show
    };
    // A board that already shows its target is Winnable at distance 0 yet has no first swipe, so a
    // verdict of Winnable alone does not promise a move. In the corner case the 2 goes up first
    // and then right, which makes two swipes.
    const Case cases[] = {
        {"one swipe merges twice", 8, {"@2 2 . 4"}, Verdict::Winnable, 1, 'R'},
        {"the only way is round a corner", 4, {". . 2", "@2 # #"}, Verdict::Winnable, 2, 'U'},
        {"nothing can move", 8, {"@2 4"}, Verdict::Lost, -1, 0},
        {"the target is out of reach", 16, {"@2 . 2", ". # ."}, Verdict::Lost, -1, 0},
        {"already shown", 2, {"@2 ."}, Verdict::Winnable, 0, 0},
    };
    // Shared by all cases and slices, so Begin must leave nothing of the question before.
    WinSearch search;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Rules rules = Drawn(c.Target, c.Rows);
        const Solution solution = Solve(rules);
        // The size of the slice may change only how often Step is called, not the answer.
        for (int slice : {1, 3, 1000}) {
            SCOPED_TRACE("slice " + std::to_string(slice));
            EXPECT_EQ(Ask(search, rules, slice), c.Expected);
            EXPECT_EQ(c.Expected == Verdict::Winnable, solution.Solved);
            Move move{};
            EXPECT_EQ(search.FirstMove(move), c.First != 0);
            if (c.First != 0) {
                EXPECT_EQ(MoveLetters[static_cast<int>(move)], c.First);
                EXPECT_EQ(search.Distance(), solution.Optimal);
            }
        }
    }
}

// Every position the level can reach, asked anew: the verdict is the solver's from there,
// and the hinted swipe is one step along a shortest win.
TEST(WinSearch, FromEveryReachablePositionAgreesWithTheSolver)
{
    const Rules start = Drawn(16, {". 2 . 4 .", "2 . # . 8", "@2 . 4 . 2", ". 4 . # ."});
    // The list grows while it is walked, which makes it a breadth-first queue without duplicates.
    // Won positions stay out, because they have no next swipe to ask for. The limit is checked
    // once per position, so the list can end slightly above 400.
    std::vector<State> positions{start.Start};
    for (std::size_t i = 0; i < positions.size() && positions.size() < 400; ++i)
        for (int m = 0; m < MoveCount; ++m) {
            const SwipeResult r = Swipe(start, positions[i], static_cast<Move>(m));
            if (r.Moved && !r.Won && std::find(positions.begin(), positions.end(), r.Next) == positions.end())
                positions.push_back(r.Next);
        }
    ASSERT_GE(positions.size(), 15u);
    WinSearch search;
    int lost = 0;
    for (const State& at : positions) {
        Rules rules = start;
        // Solve takes its start from the rules, so the copy needs the new start; the board itself
        // stays the same.
        rules.Start = at;
        const Solution solution = Solve(rules);
        // The solver is a fair reference only where its own answer is exact.
        ASSERT_FALSE(solution.Truncated || solution.OrderDependent);
        const Verdict verdict = Ask(search, rules, 2);
        ASSERT_EQ(verdict, solution.Solved ? Verdict::Winnable : Verdict::Lost);
        if (!solution.Solved) {
            ++lost;
            continue;
        }
        Move move{};
        ASSERT_TRUE(search.FirstMove(move));
        ASSERT_EQ(search.Distance(), solution.Optimal);
        const SwipeResult r = Swipe(rules, at, move);
        ASSERT_TRUE(r.Moved);
        // A win one swipe away must be won by the hinted swipe itself. Otherwise the solver, asked
        // again from the next position, must need exactly one swipe less: 3 where it needed 4.
        if (solution.Optimal == 1) {
            EXPECT_TRUE(r.Won);
        } else {
            rules.Start = r.Next;
            EXPECT_EQ(Solve(rules).Optimal, solution.Optimal - 1);
        }
    }
    EXPECT_GT(lost, 0) << "the board has dead ends to find";
}

TEST(WinSearch, GivesNoAnswerPastItsCapOrWhereTheCubesOrderDecides)
{
    WinSearch search;
    // Many positions and no win: below the cap it is lost, at a cap under its count unknown.
    const Rules wide = Drawn(1024, {"@2 . 2 . 4 .", ". 8 . 2 . 2", "4 . . 16 . .", ". 2 . . 4 ."});
    const Solution all = Solve(wide);
    ASSERT_FALSE(all.Solved);
    ASSERT_GT(all.States, 20u);
    // The cap is inclusive: room for exactly the solver's count of positions still proves the
    // loss, and one fewer leaves it Unknown.
    EXPECT_EQ(Ask(search, wide, 5, all.States), Verdict::Lost);
    EXPECT_EQ(Ask(search, wide, 5, all.States - 1), Verdict::Unknown);
    EXPECT_LE(search.States(), all.States - 1);
    // Two player's cubes in a row: which of them the game moves first decides the swipe.
    const Rules touching = Drawn(8, {"@2 @2 ."});
    ASSERT_TRUE(Swipe(touching, touching.Start, Move::Right).OrderDependent);
    EXPECT_EQ(Ask(search, touching, 100), Verdict::Unknown);
    Move move{};
    EXPECT_FALSE(search.FirstMove(move));
}

// The par is the start's answer and nothing else: a shortest win where the search has one,
// none where it says lost, runs past its cap or meets cubes whose order decides.
TEST(WinSearch, TheParIsTheShortestWinFromTheStartAndNoneWithoutAnExactAnswer)
{
    const Rules corner = Drawn(4, {". . 2", "@2 # #"});
    const Rules chain = Drawn(16, {". 2 . 4 .", "2 . # . 8", "@2 . 4 . 2", ". 4 . # ."});
    const Solution chainSolved = Solve(chain);
    ASSERT_TRUE(chainSolved.Solved);
    // The case with a cap of 3 uses this same board and expects no par, so its win must not lie
    // too close to the start.
    ASSERT_GT(chainSolved.Optimal, 2);
    struct Case {
        const char* Name;
        Rules Board;
        uint64_t Cap;
        std::optional<int> Par;
    };
    // A par of 0 is an answer, for a level won as it starts, and is not the same as having no par.
    const Case cases[] = {
        {"round a corner", corner, WinSearch::GameCap, 2},
        {"several merges in order", chain, WinSearch::GameCap, chainSolved.Optimal},
        {"already shown at the start", Drawn(2, {"@2 ."}), WinSearch::GameCap, 0},
        {"no win", Drawn(16, {"@2 . 2", ". # ."}), WinSearch::GameCap, std::nullopt},
        {"the cap before the win", chain, 3, std::nullopt},
        {"the order of two player's cubes decides", Drawn(8, {"@2 @2 ."}), WinSearch::GameCap, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FindPar(c.Board, c.Cap), c.Par);
    }
}

TEST(WinSearch, CancelForgetsTheQuestion)
{
    WinSearch search;
    const Rules rules = Drawn(8, {"@2 2 . 4"});
    // Begin alone settles nothing here, so there is a running question for Cancel to drop.
    search.Begin(rules, rules.Start, 100);
    EXPECT_EQ(search.Result(), Verdict::Searching);
    search.Cancel();
    EXPECT_EQ(search.Result(), Verdict::Idle);
    // Stepping after Cancel must not take the old question up again.
    EXPECT_EQ(search.Step(100), Verdict::Idle);
}

} // namespace
} // namespace Tandrel::Levels
