#include "systems/PuzzleFixture.h"

#include "model/Rules.h"
#include "model/Solver.h"
#include "services/SocialSdk.h"
#include "support/Files.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

// The tests' "T4" (level 3, target 16): won in 5 at best, so two stars up to 7 moves.
constexpr int T4 = 3;
constexpr int T4Par = 5;

class ParAndStars : public PuzzleFixture {
protected:
    // Plays `swipes` from the level's start, the hint button first when asked, and lets the
    // win screen's stars play out.
    void Win(const std::string& swipes, bool hint = false)
    {
        UntilReady();
        if (hint) {
            Ui()->GameScreen->HintButton->Click();
            for (int i = 0; i < 120 && (Data()->Checking || Data()->HintWanted); ++i)
                Frames(1);
            ASSERT_TRUE(Data()->HintShown());
        }
        Play(swipes);
        for (int i = 0; i < 120 && !WinScreenShown(); ++i)
            Frames(1);
        ASSERT_TRUE(WinScreenShown()) << swipes << " did not win";
        Frames(120);
    }

    // The stars the win screen lit, and whether the row shows at all.
    int LitStars()
    {
        UI::WinScreen& win = *Ui()->WinScreen.Get();
        int lit = 0;
        for (const auto& star : win.Stars)
            if (star->Color == win.EarnedStar)
                ++lit;
        return lit;
    }

    Engine::IPreferenceStore& Store() { return runtime->Preferences(); }
};

// Every win of T4 through the real pipeline: the moves on the path, the par found at the
// level's start, the stars the win screen lights and what the store keeps.
TEST_F(ParAndStars, AWinIsWorthItsMovesAgainstTheParOnScreenAndInTheStore)
{
    struct Case {
        const char* Swipes;
        bool Hint;
        int Moves;
        int Stars;
        const char* Line;
    };
    const Case cases[] = {
        {"RLUDR", false, 5, 3, "5 moves · par 5"},
        {"LRLUDR", false, 5, 3, "5 moves · par 5"}, // a swipe against the edge is no move
        {"RLURDR", false, 6, 2, "6 moves · par 5"},
        {"RLRLUDR", false, 7, 2, "7 moves · par 5"},
        {"RLRLURDR", false, 8, 1, "8 moves · par 5"},
        {"RLUDR", true, 5, 2, "5 moves · par 5"}, // a perfect win after a hint
        {"RLRLURDR", true, 8, 1, "8 moves · par 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Hint ? "H" : "") + c.Swipes);
        Boot(T4);
        Win(c.Swipes, c.Hint);
        EXPECT_EQ(Data()->Par, T4Par);
        EXPECT_EQ(Data()->Moves, c.Moves);
        EXPECT_EQ(Data()->SwipeNumber, c.Moves) << "one player's cube: a swipe for every move";
        EXPECT_EQ(Data()->Stars, c.Stars);
        EXPECT_EQ(Ui()->WinScreen->MovesLine->Value, c.Line);
        EXPECT_TRUE(Ui()->WinScreen->StarRow->ActiveSelf());
        EXPECT_EQ(LitStars(), c.Stars);
        EXPECT_EQ(Store().GetInt("StarsFor3", -1), c.Stars);
        EXPECT_EQ(Store().GetInt("BestMovesFor3", -1), c.Moves);
        EXPECT_EQ(Progress::CurrentLevel(), T4 + 1);
        // The social network hears the path and its stars beside the swipes.
        const nlohmann::json won = nlohmann::json::parse(Service<Wrappers::SocialSdk>::Get()->Events().Recent().back());
        EXPECT_EQ(won["name"], "CompletedLevel");
        EXPECT_EQ(won["params"]["Moves"], c.Moves);
        EXPECT_EQ(won["params"]["Stars"], c.Stars);
    }
}

// The game screen counts the path under the target, a move per accepted swipe, and a new
// level starts it from nothing.
TEST_F(ParAndStars, TheGameScreenShowsTheMovesOfThePath)
{
    Boot(T4);
    UntilReady();
    const UI::GameScreen& game = *Ui()->GameScreen.Get();
    EXPECT_EQ(game.MovesLabel->Value, "Moves 0");
    Play("RL");
    Frames(1);
    EXPECT_EQ(game.MovesLabel->Value, "Moves 2");
    Play("D"); // against the edge
    Frames(1);
    EXPECT_EQ(game.MovesLabel->Value, "Moves 2");
    Play("UDR");
    Frames(2);
    ASSERT_TRUE(WinScreenShown());
    Ui()->WinScreen->NextLevelButton->Click();
    UntilReady();
    EXPECT_EQ(Data()->Level, T4 + 1);
    EXPECT_EQ(game.MovesLabel->Value, "Moves 0");
}

// Replays of one level in one run: the record keeps the best stars and the fewest moves, and
// every win still moves the stored level on from the one played.
TEST_F(ParAndStars, ReplaysKeepTheBestRecordOfTheLevel)
{
    struct Replay {
        const char* Swipes;
        int Stars;
        int BestStars;
        int BestMoves;
    };
    const Replay replays[] = {{"RLURDR", 2, 2, 6}, {"RLUDR", 3, 3, 5}, {"RLRLURDR", 1, 3, 5}};
    Boot(T4);
    for (const Replay& r : replays) {
        SCOPED_TRACE(r.Swipes);
        Win(r.Swipes);
        EXPECT_EQ(Data()->Stars, r.Stars);
        EXPECT_EQ(Progress::StarsFor(T4), r.BestStars);
        EXPECT_EQ(Progress::BestMovesFor(T4), r.BestMoves);
        EXPECT_EQ(Progress::CurrentLevel(), T4 + 1);
        // As the level select plays a level again.
        Progress::SetCurrentLevel(T4);
        LevelStart::LoadLevel();
        Frames(2);
    }
}

// Two player's cubes: a swipe that starts both is one move, and two on SwipeNumber.
TEST_F(ParAndStars, AMoveOfTwoPlayersCubesIsOneMove)
{
    // The shipped lesson of two cubes of yours, level 6 (Level42), won by R then U.
    Boot(6, SourceAssets());
    Win("RU");
    EXPECT_EQ(runtime->ActiveSceneName(), "Level42");
    EXPECT_EQ(Data()->SwipeNumber, 3);
    EXPECT_EQ(Data()->Moves, 2);
    EXPECT_EQ(Data()->Par, 2);
    EXPECT_EQ(Data()->Stars, 3);
    EXPECT_EQ(Ui()->WinScreen->MovesLine->Value, "2 moves · par 2");
}

// On a board whose search from the start outlasts the first slide, the par is still that
// search's answer: it goes on through the slide, the check of the position the slide leads
// to waits for it, and later checks from other positions leave it alone.
TEST_F(ParAndStars, TheParSearchGoesOnThroughTheFirstSlides)
{
    const TestLevel& wide = WideTestLevel();
    Levels::Board board;
    board.Target = wide.Target;
    for (std::size_t r = 0; r < wide.Rows.size(); ++r) {
        std::istringstream tokens(wide.Rows[r]);
        std::string token;
        for (int x = 0; tokens >> token; ++x) {
            const Engine::Vector2Int cell{x, static_cast<int32_t>(wide.Rows.size() - 1 - r)};
            if (token == "#")
                continue;
            board.Cells.push_back(cell);
            if (token != ".")
                board.Cubes.push_back({cell, std::stoi(token.substr(token[0] == '@' ? 1 : 0)), token[0] == '@'});
        }
    }
    const Levels::Solution solution = Levels::Solve(Levels::Compile(board));
    ASSERT_TRUE(solution.Solved);
    AssetsCopy copy;
    copy.Write("scenes/Wide.json", SceneJson(wide));
    copy.EditJson("configuration.json", [](nlohmann::json& c) {
        c["Levels"] = {"Wide"};
        c["NonRepeatLevelOffset"] = 0;
    });

    Boot(0, copy.Path());
    UntilReady();
    ASSERT_TRUE(Data()->ParSearching) << "the board's search from the start must outlast a frame";
    Drag(solution.Moves[0]);
    bool searchedWhileSliding = false;
    bool waitedAtRest = false;
    for (int i = 0; i < 600 && (Data()->Checking || Data()->ParSearching || !World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty()); ++i) {
        const bool sliding = !World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty();
        searchedWhileSliding |= sliding && Data()->ParSearching;
        waitedAtRest |= !sliding && Data()->ParSearching && Data()->Checking;
        if (Data()->ParSearching) {
            EXPECT_EQ(Data()->Par, GameData::NoPar) << "no par before the search has answered";
        }
        Frames(1);
    }
    EXPECT_TRUE(searchedWhileSliding);
    EXPECT_TRUE(waitedAtRest) << "the slide ended before the search: the position's check waited";
    EXPECT_EQ(Data()->Par, solution.Optimal);
    // The check of where the slide ended answered after it: one swipe less to win from there.
    EXPECT_NE(Data()->BestMove, SwipeDirection::None);
    EXPECT_FALSE(Data()->Lost);

    Play(solution.Moves.substr(1));
    for (int i = 0; i < 120 && !WinScreenShown(); ++i)
        Frames(1);
    ASSERT_TRUE(WinScreenShown());
    EXPECT_EQ(Data()->Par, solution.Optimal);
    EXPECT_EQ(Data()->Moves, solution.Optimal);
    EXPECT_EQ(Data()->Stars, 3);
}

// A level whose search from the start has no exact answer has no par: the line gives the
// moves alone, no stars show and none are kept.
TEST_F(ParAndStars, ALevelWithoutAnExactAnswerHasNoParAndNoStars)
{
    // T1 with a second player's cube beside the first: the order of the two decides a swipe.
    AssetsCopy copy;
    TestLevel touching = StandardTestLevels()[0];
    touching.Rows = {"#  .  .  #", "@2 @2 .  4"};
    touching.Target = 8;
    copy.Write("scenes/T1.json", SceneJson(touching));
    copy.EditJson("configuration.json", [](nlohmann::json& c) {
        c["Levels"] = {"T1"};
        c["NonRepeatLevelOffset"] = 0;
    });
    Boot(0, copy.Path());
    UntilReady();
    for (int i = 0; i < 60 && (Data()->Checking || Data()->ParSearching); ++i)
        Frames(1);
    EXPECT_FALSE(Data()->HasPar());
    Win("R");
    EXPECT_EQ(Data()->Moves, 1);
    EXPECT_EQ(Data()->Stars, 0);
    EXPECT_EQ(Ui()->WinScreen->MovesLine->Value, "1 move");
    EXPECT_FALSE(Ui()->WinScreen->StarRow->ActiveSelf());
    EXPECT_FALSE(Store().HasKey("StarsFor0"));
    EXPECT_EQ(Store().GetInt("BestMovesFor0", -1), 1);
}

} // namespace
} // namespace Tandrel::Testing
