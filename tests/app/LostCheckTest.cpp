#include "app/levels/MapReader.h"
#include "app/levels/SceneLoader.h"
#include "app/levels/SceneWriter.h"
#include "levels/LevelCycle.h"
#include "model/Configuration.h"
#include "model/Rules.h"
#include "model/Solver.h"
#include "systems/CheckLostSystem.h"
#include "services/GameAnalyticsSdk.h"
#include "services/IronSourceWrapper.h"
#include "support/Files.h"
#include "systems/PuzzleFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

using Levels::Board;
using Levels::Rules;

// Every shipped level as the game plays it: the plain pass and, where the list replays it,
// a mirrored one.
struct Pass {
    int Level = 0;
    Board Plays;
};

std::vector<Pass> ShippedPasses()
{
    Levels::SceneLoader loader(TANDREL_SOURCE_ASSETS);
    const Configuration& settings = loader.Settings();
    const int count = static_cast<int>(settings.Levels.size());
    std::vector<Pass> passes;
    for (int scene = 0; scene < count; ++scene) {
        const Levels::BuiltScene built = loader.Load(settings.Levels[static_cast<std::size_t>(scene)]);
        passes.push_back({scene, Levels::ReadBoard(built, settings.Levels[static_cast<std::size_t>(scene)], false)});
        for (int level = count; level < 20 * count; ++level)
            if (LevelCycle::GetSceneIndex(level, count, settings.NonRepeatLevelOffset) == scene &&
                LevelCycle::GetCycleIndex(level, count, settings.NonRepeatLevelOffset) % 2 == 1) {
                passes.push_back({level, Levels::ReadBoard(built, settings.Levels[static_cast<std::size_t>(scene)], true)});
                break;
            }
    }
    return passes;
}

// What the solver says of `at`; Known is false where it cannot say for sure.
struct Truth {
    bool Known = false;
    bool Winnable = false;
    int Optimal = -1;
};

Truth SolveFrom(Rules rules, const Levels::State& at)
{
    rules.Start = at;
    const Levels::Solution s = Levels::Solve(rules);
    return {!s.Truncated && !s.OrderDependent, s.Solved, s.Optimal};
}

class LostCheck : public PuzzleFixture {
protected:
    void PlayAndSettle(int level, const std::string& swipes)
    {
        runtime.reset();
        Boot(level, TANDREL_SOURCE_ASSETS);
        UntilReady();
        Play(swipes);
        UntilRest();
        for (int i = 0; i < 600 && (Data()->Checking || Data()->HintWanted); ++i)
            Frames(1);
        ASSERT_FALSE(Data()->Checking) << "the check never finished";
        // The screen shows what the check said from the next frame on.
        Frames(1);
    }

    void PressHint()
    {
        Engine::Button* hint = Ui()->GameScreen.Get()->HintButton.Get();
        ASSERT_NE(hint, nullptr);
        hint->Click();
        for (int i = 0; i < 600 && (Data()->Checking || Data()->HintWanted); ++i)
            Frames(1);
        Frames(1);
    }

    // Checks what the game says after `swipes` (none of which wins) against the solver.
    // Returns whether the game gave an answer.
    bool Agrees(const Pass& pass, const Rules& rules, const std::string& swipes)
    {
        const Levels::Playthrough model = Levels::Play(rules, swipes);
        const Truth truth = SolveFrom(rules, model.Final);
        PlayAndSettle(pass.Level, swipes);
        PressHint();
        const GameData& data = *Data();
        const bool answered = data.Lost || data.BestMove != SwipeDirection::None;
        // Where the game has no answer the hint is not offered: no video for nothing.
        const Engine::Button* hint = Ui()->GameScreen.Get()->HintButton.Get();
        EXPECT_EQ(hint->Interactable, answered);
        EXPECT_FALSE(data.HintWanted);
        // Never a wrong "lost": where the solver cannot tell, the game says nothing either.
        if (!truth.Known || model.OrderDependent) {
            EXPECT_FALSE(data.Lost);
            return answered;
        }
        EXPECT_TRUE(answered) << "a position the solver answers";
        EXPECT_EQ(data.Lost, !truth.Winnable);
        EXPECT_EQ(data.HintAtRestart, !truth.Winnable);
        const Engine::Text* label = Ui()->GameScreen.Get()->LostLabel.Get();
        EXPECT_EQ(label && label->Object().ActiveInHierarchy(), !truth.Winnable);
        if (truth.Winnable && data.Hint != SwipeDirection::None) {
            // The hinted swipe starts a shortest win.
            const auto move = static_cast<Levels::Move>(static_cast<int32_t>(data.Hint) - 1);
            const Levels::SwipeResult r = Levels::Swipe(rules, model.Final, move);
            EXPECT_TRUE(r.Moved);
            if (truth.Optimal == 1)
                EXPECT_TRUE(r.Won);
            else
                EXPECT_EQ(SolveFrom(rules, r.Next).Optimal, truth.Optimal - 1);
            EXPECT_TRUE(Ui()->GameScreen.Get()->HintArrow.Get()->Object().ActiveInHierarchy());
        } else if (truth.Winnable) {
            ADD_FAILURE() << "no hint on a winnable position";
        }
        return answered;
    }
};

// Random swipes that never win, on every shipped level plain and mirrored.
TEST_F(LostCheck, SaysLostExactlyWhenTheSolverFindsNoWin)
{
    std::mt19937 random(16);
    int asked = 0;
    int answered = 0;
    for (const Pass& pass : ShippedPasses()) {
        const Rules rules = Levels::Compile(pass.Plays);
        for (int run = 0; run < 2; ++run) {
            std::string swipes;
            Levels::State at = rules.Start;
            for (int i = 0; i < 10; ++i) {
                const int m = std::uniform_int_distribution<int>(0, Levels::MoveCount - 1)(random);
                const Levels::SwipeResult r = Levels::Swipe(rules, at, static_cast<Levels::Move>(m));
                if (r.Won)
                    continue;
                swipes.push_back(Levels::MoveLetters[m]);
                if (r.Moved)
                    at = r.Next;
            }
            SCOPED_TRACE("level " + std::to_string(pass.Level) + ", " + pass.Plays.Name + ", swipes " + swipes);
            ++asked;
            answered += Agrees(pass, rules, swipes) ? 1 : 0;
        }
    }
    // The shipped levels are small: the check answers nearly all of their positions.
    RecordProperty("answered", answered);
    RecordProperty("asked", asked);
    std::printf("answered %d of %d positions\n", answered, asked);
    EXPECT_GE(answered * 10, asked * 9);
}

// The dead ends the solver knows of, each reached by its shortest way: the game says lost.
TEST_F(LostCheck, FindsEveryShippedLevelsNearestDeadEnd)
{
    int found = 0;
    for (const Pass& pass : ShippedPasses()) {
        const Rules rules = Levels::Compile(pass.Plays);
        // Breadth first through the level's positions to the nearest one with no win left.
        std::vector<std::pair<Levels::State, std::string>> queue{{rules.Start, ""}};
        std::string path;
        bool dead = false;
        for (std::size_t i = 0; i < queue.size() && i < 3000 && !dead; ++i)
            for (int m = 0; m < Levels::MoveCount && !dead; ++m) {
                const Levels::SwipeResult r = Levels::Swipe(rules, queue[i].first, static_cast<Levels::Move>(m));
                if (!r.Moved || r.Won || r.OrderDependent)
                    continue;
                const std::string way = queue[i].second + Levels::MoveLetters[m];
                const Truth truth = SolveFrom(rules, r.Next);
                if (truth.Known && !truth.Winnable) {
                    dead = true;
                    path = way;
                } else if (way.size() < 6) {
                    queue.push_back({r.Next, way});
                }
            }
        if (!dead)
            continue;
        SCOPED_TRACE("level " + std::to_string(pass.Level) + ", " + pass.Plays.Name + ", swipes " + path);
        PlayAndSettle(pass.Level, path);
        EXPECT_TRUE(Data()->Lost);
        const Engine::Text* label = Ui()->GameScreen.Get()->LostLabel.Get();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->Object().ActiveInHierarchy());
        EXPECT_NE(label->Value.find(std::to_string(Scene()->TargetNumber)), std::string::npos) << label->Value;
        ++found;
    }
    EXPECT_GT(found, 10);
}

// Two player's cubes chasing each other along a row: where a swipe would move them both the
// answer hangs on which goes first, so the check has none. The hint is not offered there (a
// video would buy nothing).
TEST_F(LostCheck, AHintIsNotOfferedWhereTheCheckHasNoAnswer)
{
    const AssetsCopy copy;
    std::vector<std::string> faults;
    const Levels::LevelMap map =
        Levels::ParseMap("target 8\nmap\n.  .  .  .\n@2 @2 .  .\n.  .  .  .\n", "Chase.txt", "Chase", faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    copy.Write("scenes/Chase.json", Levels::Dump(Levels::WriteScene(map)));
    copy.EditJson("configuration.json", [](nlohmann::json& settings) {
        settings["Levels"] = {"Chase"};
        settings["NonRepeatLevelOffset"] = 0;
    });
    Boot(0, copy.Path());
    UntilReady();
    for (int i = 0; i < 600 && (Data()->Checking || !Data()->Unanswerable); ++i)
        Frames(1);
    ASSERT_TRUE(Data()->Unanswerable) << "the chase has an answer after all";
    Frames(1);
    Service<Wrappers::GameAnalyticsSdk>::Get()->Events().ClearRecent();
    Engine::Button& hint = *Ui()->GameScreen.Get()->HintButton.Get();
    EXPECT_FALSE(hint.Interactable);
    hint.Click();
    Ui()->GameScreen.Get()->OnHintButtonClick();
    Frames(2);
    EXPECT_FALSE(Data()->HintWanted);
    for (const std::string& line : Service<Wrappers::GameAnalyticsSdk>::Get()->Events().Recent())
        EXPECT_EQ(line.find("Rewarded:Hint"), std::string::npos) << line;
}

} // namespace
} // namespace Tandrel::Testing
