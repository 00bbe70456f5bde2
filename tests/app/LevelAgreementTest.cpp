#include "app/levels/MapReader.h"
#include "model/Rules.h"
#include "app/levels/SceneLoader.h"
#include "app/levels/SceneWriter.h"
#include "model/Solver.h"
#include "levels/LevelCycle.h"
#include "model/Configuration.h"
#include "support/Files.h"
#include "systems/PuzzleFixture.h"
#include "views/ViewLinks.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace Tandrel::Testing {
namespace {

using Levels::Board;
using Levels::Rules;

// The shipped levels as the level tool reads them, plain and mirrored. The tool's engine is
// gone before the game's starts: one runtime at a time.
struct ShippedBoards {
    std::vector<std::string> Names;
    int Offset = 0;
    std::vector<Board> Plain;
    std::vector<Board> Mirrored;

    ShippedBoards()
    {
        Levels::SceneLoader loader(TANDREL_SOURCE_ASSETS);
        const Configuration& settings = loader.Settings();
        Names = settings.Levels;
        Offset = settings.NonRepeatLevelOffset;
        for (const std::string& name : Names) {
            const Levels::BuiltScene scene = loader.Load(name);
            Plain.push_back(Levels::ReadBoard(scene, name, false));
            Mirrored.push_back(Levels::ReadBoard(scene, name, true));
        }
    }
    int Count() const { return static_cast<int>(Names.size()); }
    // A level number past the list that plays scene `scene` on an odd pass, or -1.
    int MirroredLevel(int scene) const
    {
        for (int level = Count(); level < 20 * Count(); ++level)
            if (LevelCycle::GetSceneIndex(level, Count(), Offset) == scene && LevelCycle::GetCycleIndex(level, Count(), Offset) % 2 == 1)
                return level;
        return -1;
    }
};

// What the game's world holds once the play is over.
struct Outcome {
    std::vector<std::tuple<int, int, int64_t>> Players; // x, y, number, in the order the cubes were made
    std::vector<std::tuple<int, int, int64_t>> Cubes;   // the others, sorted
    bool Won = false;
    int Swipes = 0;
    bool WinScreen = false;
};

std::string Show(const std::vector<std::tuple<int, int, int64_t>>& cubes)
{
    std::string out;
    for (const auto& [x, y, n] : cubes)
        out += fmt::format("({},{})={} ", x, y, n);
    return out;
}

Outcome FromModel(const Rules& rules, const Levels::Playthrough& play)
{
    Outcome out;
    const Levels::Snapshot snapshot = Levels::Describe(rules, play.Final);
    for (const auto& p : snapshot.Players)
        if (p.Alive)
            out.Players.emplace_back(p.Cell.x, p.Cell.y, p.Number);
    for (const auto& [cell, number] : snapshot.Cubes)
        out.Cubes.emplace_back(cell.x, cell.y, number);
    std::sort(out.Cubes.begin(), out.Cubes.end());
    out.Won = play.Won;
    out.Swipes = play.Starts;
    return out;
}

class LevelAgreement : public PuzzleFixture {
protected:
    // Boots the game on `level`, plays `swipes` through the real input path and reads the
    // board back from the world.
    Outcome PlayInGame(int level, const std::string& swipes)
    {
        runtime.reset();
        Boot(level, Assets);
        UntilReady();
        Play(swipes);
        UntilRest();
        Frames(2);
        Outcome out;
        std::vector<std::tuple<long long, int, int, int64_t>> players;
        auto& cubes = World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position>>>();
        for (int i = 0; i < cubes.GetCount(); ++i) {
            const Engine::Vector2Int cell = cubes.Get<Position>(i).value;
            const int64_t number = cubes.Get<Cube>(i).Number;
            if (cubes.GetEntity(i).Has<Player>()) {
                const Ecs::Entity entity = cubes.GetEntity(i);
                players.emplace_back(entity.Has<CreationOrder>() ? entity.Get<CreationOrder>().value : 0, cell.x, cell.y,
                                     number);
            } else {
                out.Cubes.emplace_back(cell.x, cell.y, number);
            }
        }
        std::sort(players.begin(), players.end());
        for (const auto& [order, x, y, n] : players)
            out.Players.emplace_back(x, y, n);
        std::sort(out.Cubes.begin(), out.Cubes.end());
        out.Won = Data()->State == State::Win;
        out.Swipes = Data()->SwipeNumber;
        UI::UI* ui = Ui();
        const UI::WinScreen* win = ui ? ui->WinScreen.Get() : nullptr;
        out.WinScreen = win != nullptr && win->Object().ActiveInHierarchy();
        return out;
    }

    void ExpectSame(const Outcome& model, const Outcome& game)
    {
        EXPECT_EQ(Show(model.Players), Show(game.Players)) << "player's cubes: model vs game";
        EXPECT_EQ(Show(model.Cubes), Show(game.Cubes)) << "cubes left: model vs game";
        EXPECT_EQ(model.Won, game.Won);
        EXPECT_EQ(model.Swipes, game.Swipes);
    }

    std::filesystem::path Assets = TANDREL_SOURCE_ASSETS;
};

// The solver's shortest win, played through the real pipeline, wins in as many swipes.
TEST_F(LevelAgreement, EveryShippedLevelIsWonByItsSolutionInTheGame)
{
    const ShippedBoards boards;
    ASSERT_GT(boards.Count(), 0);
    for (int level = 0; level < boards.Count(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level) + ", " + boards.Names[static_cast<std::size_t>(level)]);
        const Rules rules = Levels::Compile(boards.Plain[static_cast<std::size_t>(level)]);
        const Levels::Solution solution = Levels::Solve(rules);
        ASSERT_TRUE(solution.Solved);
        const Outcome game = PlayInGame(level, solution.Moves);
        EXPECT_TRUE(game.Won) << solution.Moves;
        EXPECT_TRUE(game.WinScreen);
        // Every swipe of a shortest win moves something; the game counts one swipe for each
        // player's cube a swipe starts, which is the same number when there is one.
        const Levels::Playthrough model = Levels::Play(rules, solution.Moves);
        EXPECT_EQ(model.Moving, solution.Optimal);
        EXPECT_EQ(game.Swipes, model.Starts) << solution.Moves;
    }
}

// On odd passes the level is mirrored; the tool's mirrored board is the one the game plays.
TEST_F(LevelAgreement, MirroredPassesAreWonByTheMirroredSolution)
{
    const ShippedBoards boards;
    int played = 0;
    for (int scene = boards.Offset; scene < boards.Count(); ++scene) {
        const int level = boards.MirroredLevel(scene);
        ASSERT_GE(level, 0) << "scene " << scene << " is never replayed mirrored";
        SCOPED_TRACE("level " + std::to_string(level) + ", " + boards.Names[static_cast<std::size_t>(scene)] + " mirrored");
        const Rules rules = Levels::Compile(boards.Mirrored[static_cast<std::size_t>(scene)]);
        const Levels::Solution solution = Levels::Solve(rules);
        ASSERT_TRUE(solution.Solved);
        const Outcome game = PlayInGame(level, solution.Moves);
        EXPECT_TRUE(game.Won) << solution.Moves;
        EXPECT_EQ(game.Swipes, Levels::Play(rules, solution.Moves).Starts);
        ++played;
    }
    EXPECT_EQ(played, boards.Count() - boards.Offset);
}

// Random swipes, most of them ones that move something, so the play wanders through the
// level's positions, wins now and then, and also tries swipes that move nothing.
std::string RandomSwipes(const Rules& rules, std::mt19937& random, int length)
{
    std::string swipes;
    Levels::State at = rules.Start;
    std::uniform_int_distribution<int> letter(0, Levels::MoveCount - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < length; ++i) {
        std::vector<int> moving;
        for (int m = 0; m < Levels::MoveCount; ++m)
            if (Levels::Swipe(rules, at, static_cast<Levels::Move>(m)).Moved)
                moving.push_back(m);
        int m = letter(random);
        if (!moving.empty() && percent(random) < 80)
            m = moving[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, static_cast<int>(moving.size()) - 1)(random))];
        swipes.push_back(Levels::MoveLetters[m]);
        const Levels::SwipeResult r = Levels::Swipe(rules, at, static_cast<Levels::Move>(m));
        if (r.Won)
            break;
        if (r.Moved)
            at = r.Next;
    }
    return swipes;
}

TEST_F(LevelAgreement, RandomSwipesEndTheSameInTheModelAndInTheGame)
{
    const ShippedBoards boards;
    std::mt19937 random(7);
    for (int scene = 0; scene < boards.Count(); ++scene) {
        const int mirrored = boards.MirroredLevel(scene);
        // Plain on the first pass; mirrored on an odd pass where the scene is replayed.
        for (int level : {scene, mirrored}) {
            if (level < 0)
                continue;
            const Board& board = level == scene ? boards.Plain[static_cast<std::size_t>(scene)]
                                                : boards.Mirrored[static_cast<std::size_t>(scene)];
            const Rules rules = Levels::Compile(board);
            const std::string swipes = RandomSwipes(rules, random, 14);
            SCOPED_TRACE("level " + std::to_string(level) + ", " + board.Name + ", swipes " + swipes);
            const Levels::Playthrough model = Levels::Play(rules, swipes);
            ASSERT_FALSE(model.OrderDependent);
            ExpectSame(FromModel(rules, model), PlayInGame(level, swipes));
        }
    }
}

// Several player's cubes answer the same swipe and slide side by side. Where one of them
// only ever meets cubes that stand still, the model's step-by-step slide must end where the
// game's frames do: side by side, one blocked while the other goes, one merging into a
// standing one.
TEST_F(LevelAgreement, SeveralPlayersCubesEndTheSameInTheModelAndInTheGame)
{
    const char* const maps[] = {
        // Two islands, one cube each: they move in parallel and never meet.
        "target 8\nmap\n4  .  #  4  .\n.  2  #  .  2\n@2 .  #  @2 .\n",
        // A player's cube blocked at the edge is merged into by the other one.
        "target 8\nmap\n.  .  .  4\n@2 .  @2 .\n#  .  #  .\n",
        // A shared board with numbers for both.
        "target 16\nmap\n.  .  .  .\n2  .  4  .\n@2 .  .  @4\n.  8  #  .\n",
    };
    const AssetsCopy copy;
    std::vector<std::string> names;
    std::vector<Rules> rules;
    for (const char* text : maps) {
        const std::string name = "Several" + std::to_string(names.size());
        std::vector<std::string> faults;
        const Levels::LevelMap map = Levels::ParseMap(text, name, name, faults);
        ASSERT_TRUE(faults.empty()) << faults.front();
        copy.Write("scenes/" + name + ".json", Levels::Dump(Levels::WriteScene(map)));
        Board board;
        board.Target = map.Target;
        board.Cells = map.Cells;
        for (const auto& cube : map.Cubes)
            board.Cubes.push_back({cube.Cell, cube.Number, cube.Player});
        rules.push_back(Levels::Compile(board));
        names.push_back(name);
    }
    copy.EditJson("configuration.json", [&](nlohmann::json& settings) {
        settings["Levels"] = names;
        settings["NonRepeatLevelOffset"] = 0;
    });
    Assets = copy.Path();

    std::mt19937 random(11);
    int compared = 0;
    for (std::size_t level = 0; level < names.size(); ++level)
        for (int attempt = 0; attempt < 6; ++attempt) {
            const std::string swipes = RandomSwipes(rules[level], random, 10);
            const Levels::Playthrough model = Levels::Play(rules[level], swipes);
            // When the cubes touch in a way the frame order decides, the model has no answer.
            if (model.OrderDependent)
                continue;
            SCOPED_TRACE(names[level] + ", swipes " + swipes);
            ExpectSame(FromModel(rules[level], model), PlayInGame(static_cast<int>(level), swipes));
            ++compared;
        }
    EXPECT_GE(compared, 10);
}

} // namespace
} // namespace Tandrel::Testing
