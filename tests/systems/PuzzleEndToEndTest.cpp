/*
 * Plays whole levels through the booted game and checks what a swipe leaves behind: the board's
 * entities, the screens, the stored progress, the analytics events, the sounds and the colours. A
 * test boots a level, waits until it is ready, swipes, and runs a frame or two more before reading
 * the outcome, since a win and its screens follow some frames after the slide. Each level load
 * brings a new GameData and a new World, so both are fetched again through the fixture after a
 * load. Levels are numbered from 0 in progress and events, from 1 on screen.
 */
#include "systems/PuzzleFixture.h"

#include "model/Colors.h"
#include "services/GameAnalyticsSdk.h"
#include "services/SocialSdk.h"
#include "systems/MoveSystem.h"
#include "views/CellView.h"
#include "views/ViewLinks.h"

#include "engine/Material.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>

namespace Tandrel::Testing {
namespace {

using Engine::Vector2Int;

class PuzzleEndToEnd : public PuzzleFixture {};

TEST_F(PuzzleEndToEnd, CubesRegisterOnTheLevelsThirdFrameAndAOneSwipeLevelIsWon)
{
    // The frames are counted by hand, where other tests wait with UntilReady, because the frame on
    // which each thing appears is itself under test.
    Boot(0);
    Frames(2); // the boot scene starts the services; a frame later it asks for the level
    ASSERT_EQ(runtime->ActiveSceneName(), "Boot");
    Frames(1); // level frame 0: the level is built and playing
    ASSERT_EQ(runtime->ActiveSceneName(), "T1");
    EXPECT_EQ(Data()->State, State::Playing);
    EXPECT_TRUE(Data()->Cubes.empty());
    Frames(1); // level frame 1: the cube views make their entities
    EXPECT_TRUE(Data()->Cubes.empty());
    EXPECT_FALSE(Service<LoadingScreen>::Get()->Object().ActiveSelf());
    Frames(1); // level frame 2: the first pipeline run that sees them registers them
    EXPECT_EQ(Data()->Cubes.size(), 2u);
    ASSERT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
    EXPECT_EQ(Ui()->GameScreen->TargetLabel->Value, "Make 4");
    EXPECT_EQ(Ui()->GameScreen->LevelLabel->Value, "Level 1");

    Play("R");
    Frames(2);
    EXPECT_EQ(Data()->State, State::Win);
    EXPECT_TRUE(WinScreenShown());
    EXPECT_FALSE(Ui()->GameScreen->Object().ActiveSelf());
    // The win itself moves the stored level on, before any button of the win screen is clicked.
    EXPECT_EQ(Progress::CurrentLevel(), 1);
    EXPECT_EQ(Progress::MaxLevel(), 1);
    EXPECT_EQ(Data()->SwipeNumber, 1);
    // The win as the social network hears it: the first level is 0, won in one swipe.
    const std::vector<std::string> social = Service<Wrappers::SocialSdk>::Get()->Events().Recent();
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(social.empty());
    const nlohmann::json won = nlohmann::json::parse(social.back());
    EXPECT_EQ(won["name"], "CompletedLevel");
    EXPECT_EQ(won["params"]["fb_level"], 0);
    EXPECT_EQ(won["params"]["SwipeNumber"], 1);
    // One cube is left, the player's, showing the target on the merge cell.
    EXPECT_EQ(World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube>>>().GetCount(), 1);
    // The player's 2 slid from x = 0 into the 2 at x = 3, and the merged cube is still the
    // player's entity.
    EXPECT_EQ(PlayerEntity().Get<Cube>().Number, 4);
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{3, 0}));
}

// T2, "@2 2 . 4": one slide right merges twice (2 into 2, then 4 into 4). With a target past
// both, both are heard, the second a step above the first; the next slide starts low again.
TEST_F(PuzzleEndToEnd, MergesOfOneSlideRiseInPitchAStepEach)
{
    Boot(1);
    UntilReady();
    // Must be set before the swipe: the merges reach only 4 and 8, so with 64 neither of them wins
    // the level.
    Scene()->TargetNumber = 64;
    // A cast to a reference throws if the output is not the recording one, so the test cannot go
    // on without a recorder.
    auto& recorder = dynamic_cast<Engine::RecordingAudioOutput&>(Engine::Audio::Output());
    recorder.Clear();
    Play("R");
    Frames(2);
    std::vector<float> merges;
    for (const Engine::PlayedSound& played : recorder.Played())
        if (played.Clip == "sounds/merge")
            merges.push_back(played.Pitch);
    // Fatal, since the lines below index both entries.
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_FLOAT_EQ(merges[0], 1.0f);
    EXPECT_FLOAT_EQ(merges[1], MoveSystem::MergePitch(1));
    EXPECT_GT(merges[1], merges[0]);
}

TEST(MergePitch, AWholeToneAMergeUpToAnOctave)
{
    // The argument counts the merges before this one, so the first plays unchanged. Each step is
    // two of an octave's twelve semitones: six steps give exp2(12/12) = 2, and the cap holds
    // there, where 40 steps would otherwise give about 100.
    EXPECT_FLOAT_EQ(MoveSystem::MergePitch(0), 1.0f);
    EXPECT_FLOAT_EQ(MoveSystem::MergePitch(1), std::exp2(2.0f / 12.0f));
    EXPECT_FLOAT_EQ(MoveSystem::MergePitch(3), std::exp2(6.0f / 12.0f));
    EXPECT_FLOAT_EQ(MoveSystem::MergePitch(6), 2.0f);
    EXPECT_FLOAT_EQ(MoveSystem::MergePitch(40), 2.0f);
}

TEST_F(PuzzleEndToEnd, NextLevelButtonLoadsTheNextLevelWithFreshState)
{
    Boot(0);
    UntilReady();
    // These two pointers are kept only to be compared with the new ones; nothing is read through
    // them after the next level loads.
    GameData* first = Data();
    Ecs::World* firstWorld = World();
    Play("R");
    Frames(2);
    ASSERT_TRUE(WinScreenShown());

    Ui()->WinScreen->NextLevelButton->Click();
    UntilReady();
    EXPECT_EQ(runtime->ActiveSceneName(), "T2");
    EXPECT_NE(Data(), first);
    EXPECT_NE(World(), firstWorld);
    EXPECT_EQ(Data()->Level, 1);
    EXPECT_EQ(Data()->SwipeNumber, 0);
    EXPECT_EQ(Data()->State, State::Playing);
    EXPECT_FALSE(WinScreenShown());
    EXPECT_TRUE(Ui()->GameScreen->Object().ActiveSelf());
    EXPECT_EQ(Ui()->GameScreen->LevelLabel->Value, "Level 2");
}

TEST_F(PuzzleEndToEnd, RestartGivesANewWorldAndCountsTheRestart)
{
    Boot(2);
    UntilReady();
    Play("D");
    ASSERT_EQ(Data()->SwipeNumber, 1);
    Ecs::World* before = World();
    GameData* data = Data();

    Ui()->GameScreen->RestartButton->Click();
    // Checked with no frame run since the click: the loading screen is up as soon as the click
    // returns.
    EXPECT_TRUE(Service<LoadingScreen>::Get()->Object().ActiveSelf());
    UntilReady();
    EXPECT_NE(World(), before);
    EXPECT_NE(Data(), data);
    EXPECT_EQ(Data()->SwipeNumber, 0);
    EXPECT_EQ(runtime->ActiveSceneName(), "T3");
    // The key carries the level's number from 0, and the default of 0 makes a missing entry fail.
    EXPECT_EQ(runtime->Preferences().GetInt("ReloadsFor2", 0), 1);
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{0, 1}));
}

TEST_F(PuzzleEndToEnd, MirroredLevelFourIsWonWithTheMirroredSolution)
{
    // T4 on the second pass: L = 4, k = 1 maps level 6 to scene 3, cycle 1.
    Boot(6);
    UntilReady();
    ASSERT_EQ(runtime->ActiveSceneName(), "T4");
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{3, 0}));
    // T4's solution RULDR, reflected.
    Play("LUR");
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{3, 2}));
    EXPECT_EQ(PlayerEntity().Get<Cube>().Number, 8);
    Play("DL");
    Frames(2);
    EXPECT_EQ(Data()->State, State::Win);
    // Progress goes on from the level played, 6, and not from the scene it maps to, which would
    // give 4.
    EXPECT_EQ(Progress::CurrentLevel(), 7);
}

TEST_F(PuzzleEndToEnd, SlidesPaintTheirPathAndASkinChangeRecoloursCubesAndCells)
{
    runtime.reset();
    Boot(0);
    UntilReady();
    // Still used after the skin change, so the old skin's colours have to outlive it.
    Colors& first = *Data()->CurrentSkin->Colors;
    Play("R");
    Frames(1);
    // The start cell and the two passed cells carry 2's colour; the merge cell 4's.
    auto blockAt = [&](int x) {
        const CellView* view = CellViewOf(Data()->Cells.at({x, 0}));
        return view->Renderer->PropertyBlock();
    };
    EXPECT_EQ(blockAt(0), first.GetColorPropertyBlock(2));
    EXPECT_EQ(blockAt(1), first.GetColorPropertyBlock(2));
    EXPECT_EQ(blockAt(2), first.GetColorPropertyBlock(2));
    EXPECT_EQ(blockAt(3), first.GetColorPropertyBlock(4));

    World()->NewEntity().Emplace<SkinChangedEvent>().NewSkin = 1;
    Frames(1);
    EXPECT_EQ(Progress::CurrentSkin(), 1);
    Colors& second = *Data()->CurrentSkin->Colors;
    // If both skins shared one Colors, the comparisons below would prove nothing.
    ASSERT_NE(&first, &second);
    const CubeView* view = CubeViewOf(PlayerEntity());
    EXPECT_EQ(view->PropertyBlock, second.GetColorPropertyBlock(4));
    EXPECT_EQ(view->Renderer->PropertyBlock(), second.GetColorPropertyBlock(4));
    // Painted cells keep their paint; the shared cell material takes the new cell colour.
    EXPECT_EQ(blockAt(1), first.GetColorPropertyBlock(2));
    const CellView* cell = CellViewOf(Data()->Cells.at({1, 0}));
    EXPECT_EQ(cell->Renderer->SharedMaterial->GetColor("_BaseColor"), second.CellColors[0]);
    EXPECT_TRUE(World()->GetFilter<Ecs::Filter<Ecs::Inc<SkinChangedEvent>>>().IsEmpty());
}

TEST_F(PuzzleEndToEnd, ASwipeMadeWhileSlidingStartsTheCubeWhenItComesToRest)
{
    Boot(2); // T3: the player at (0, 1) above a 2
    UntilReady();
    // Drag returns with the cube still moving, which the next assertion makes sure of.
    Drag('D');
    ASSERT_FALSE(World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty());
    Drag('U'); // made while the first slide is still under way
    UntilRest();
    // These frames let the kept swipe set the cube moving; without them the second wait could find
    // the board still at rest and end at once.
    Frames(2);
    UntilRest();
    EXPECT_EQ(Data()->SwipeNumber, 2);
    EXPECT_EQ(PlayerEntity().Get<Cube>().Number, 4);
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{0, 2}));
}

TEST_F(PuzzleEndToEnd, LongFramesStepAtMostHalfACellAndSlidesEndOnTheCellCentre)
{
    // Frames this long would carry a fast cube over whole cells if its step were not limited.
    Boot(2, TestAssets(), 0.5f); // T3, with frames half a second long
    UntilReady();
    CubeView* view = CubeViewOf(PlayerEntity());
    ASSERT_NE(view, nullptr);
    Drag('D');
    UntilRest();
    Drag('U');
    Engine::Vector3 last = view->GetTransform().Position();
    int frames = 0;
    // The bound of 50 frames ends the loop even if the cube never stops.
    while (!World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty() && frames++ < 50) {
        Frames(1);
        const Engine::Vector3 now = view->GetTransform().Position();
        EXPECT_LE(glm::distance(now, last), 0.5f + 1e-5f);
        last = now;
    }
    EXPECT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{0, 2}));
    const Engine::Vector3 rest = view->GetTransform().Position();
    EXPECT_FLOAT_EQ(rest.x, 0.0f);
    // The grid's y is the world's z, so cell (0, 2) has its centre at z = 2.
    EXPECT_FLOAT_EQ(rest.z, 2.0f);
    EXPECT_EQ(Data()->Cubes.size(), 2u);
}

// Two player's cubes reaching the target in one frame must advance the level once.
TEST_F(PuzzleEndToEnd, TwoPlayersWinningTogetherAdvanceTheLevelOnce)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal clears what an earlier run may have left.
    const fs::path folder = fs::temp_directory_path() / ("tandrel-two-players-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(TestAssets(), folder, fs::copy_options::recursive);
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(folder / "scenes" / "T1.json"));
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json cells = nlohmann::json::array();
    // Drops T1's own cells and cubes, keeping the background and the objects made from no
    // template.
    for (const auto& object : scene["objects"])
        if (!object.contains("template") || object["template"] == "Background")
            objects.push_back(object);
    // Builds two rows, each with a player's 2 at x = 0 and a plain 2 at x = 1, so one swipe right
    // makes two 4s, T1's target, in the same frame.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const std::string id = "c" + std::to_string(x) + std::to_string(y);
            objects.push_back({{"id", id}, {"template", "Cell"}, {"position", {x, 0, y}}});
            cells.push_back({{"ref", id}});
            objects.push_back({{"template", x == 0 ? "StartCube" : "Cube"}, {"position", {x, 0, y}},
                               {"overrides", {{x == 0 ? "StartCube" : "CubeView", {{"Number", 2}}}}}});
        }
    for (auto& object : objects)
        if (object.value("id", "") == "scene") {
            object["components"][0]["GridData"]["Cells"] = cells;
            object["components"][0]["Size"] = {1, 1};
        }
    scene["objects"] = objects;
    // The temporary stream closes at the end of this statement, so the scene is fully written
    // before Boot reads it.
    std::ofstream(folder / "scenes" / "T1.json") << scene.dump(1);

    Boot(0, folder);
    UntilReady();
    Wrappers::EventFile& gameEvents = Service<Wrappers::GameAnalyticsSdk>::Get()->Events();
    // Leaves only the events that follow the swipe to be counted.
    gameEvents.ClearRecent();
    Play("R");
    Frames(3);
    EXPECT_EQ(Data()->State, State::Win);
    EXPECT_EQ(Progress::CurrentLevel(), 1);
    EXPECT_EQ(Progress::MaxLevel(), 1);
    int wins = 0;
    // The empty default lets events without a status count as 0 instead of throwing.
    for (const std::string& line : gameEvents.Recent())
        wins += nlohmann::json::parse(line).value("status", "") == "complete" ? 1 : 0;
    EXPECT_EQ(wins, 1);
    // The runtime goes first, so that it is no longer there when the folder it was booted from is
    // deleted.
    runtime.reset();
    fs::remove_all(folder);
}

} // namespace
} // namespace Tandrel::Testing
