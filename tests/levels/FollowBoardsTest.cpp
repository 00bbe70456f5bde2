/*
 * Checks how a player's saved level numbers and records follow their boards when the order of the
 * level list changes. The first tests call the mapping and the fingerprint on short made-up lists;
 * the fixture tests run Apply on a recording store inside a runtime and read the result back
 * through Progress. Apply finds the old list by the recorded fingerprint or, with none recorded,
 * by whether the store holds records, and then writes the new fingerprint so that the move happens
 * once. Level numbers count from zero.
 */
#include "levels/FollowBoards.h"
#include "progress/Progress.h"

#include "support/Files.h"
#include "support/RecordingStore.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using FollowBoards::EarlierLists;
using FollowBoards::Fingerprint;

LevelList List(std::vector<std::string> names, int32_t offset = 0) { return {std::move(names), offset}; }

// One move between two lists: Current and Max are level numbers under From, and the Moved pair is
// what they must become under To.
struct MoveCase {
    const char* Name;
    LevelList From;
    LevelList To;
    int32_t Current;
    int32_t Max;
    int32_t MovedCurrent;
    int32_t MovedMax;
};

TEST(FollowBoards, TheLevelsGoToTheSameBoards)
{
    // The best level goes to the furthest new place of a board already unlocked, so no unlocked
    // board is locked again. With A to D unlocked and the new order D C B A E, D is now at 0 but A
    // is at 3, so the best level is 3 and E stays locked.
    const MoveCase cases[] = {
        {"two boards swapped", List({"A", "B", "C", "D"}), List({"A", "C", "B", "D"}), 1, 1, 2, 2},
        {"a board put in before", List({"A", "B", "C"}), List({"A", "N", "B", "C"}), 2, 2, 3, 3},
        {"a board that is gone stays at its number", List({"A", "B", "C"}), List({"A", "C"}), 1, 1, 1, 1},
        {"the best level falls to the last board unlocked", List({"A", "B", "C", "D"}),
         List({"D", "C", "B", "A", "E"}), 3, 3, 0, 3},
        {"the best level never falls below the current", List({"A", "B", "C"}), List({"C", "B", "A"}), 0, 0, 2, 2},
        // Level 4 of three boards replaying from the second is C; every board was unlocked.
        {"a replay goes to its board's first place", List({"A", "B", "C"}, 1), List({"C", "A", "B", "X"}), 4, 4, 0, 2},
        {"the same list moves nothing", List({"A", "B"}), List({"A", "B"}), 1, 1, 1, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const FollowBoards::Moved moved = FollowBoards::Move(c.From, c.To, c.Current, c.Max);
        EXPECT_EQ(moved.CurrentLevel, c.MovedCurrent);
        EXPECT_EQ(moved.MaxLevel, c.MovedMax);
    }
}

TEST(FollowBoards, EachBoardTakesItsOwnRecord)
{
    const FollowBoards::Moved moved = FollowBoards::Move(List({"A", "B", "C"}), List({"C", "N", "A"}), 0, 0);
    // Indexed by the new place and holding the old one: C at 0 comes from 2, A at 2 comes from 0,
    // and N is new, so it has no old record to take.
    const std::vector<std::optional<int32_t>> expected = {2, std::nullopt, 0};
    EXPECT_EQ(moved.RecordFrom, expected);
}

TEST(FollowBoards, FingerprintsTellListsApartAndStayTheSame)
{
    EXPECT_EQ(Fingerprint({"Level01", "Level02"}), Fingerprint({"Level01", "Level02"}));
    EXPECT_NE(Fingerprint({"Level01", "Level02"}), Fingerprint({"Level02", "Level01"}));
    // Joined together the names give the same text, so the boundary between two names has to count
    // as well.
    EXPECT_NE(Fingerprint({"Level01Level02"}), Fingerprint({"Level01", "Level02"}));
    // Stored in players' files: the form must never change.
    EXPECT_EQ(Fingerprint({}), "cbf29ce484222325");
    EXPECT_EQ(Fingerprint({"A"}).size(), 16u);
}

// The shipped list must already be among the earlier lists when a build changes it, or the
// stores written for it could not follow their boards.
TEST(FollowBoards, TheShippedListIsKnown)
{
    const nlohmann::json settings = Testing::ReadJson(Testing::SourceAssets() / "configuration.json");
    const std::vector<std::string> shipped = settings.at("Levels").get<std::vector<std::string>>();
    bool known = false;
    for (const LevelList& list : EarlierLists())
        known = known || list.Names == shipped;
    EXPECT_TRUE(known) << "add the level list of configuration.json to the earlier lists";
    // ASSERT stops the test on a wrong size, because reading index 5 below would run past the end
    // of a shorter list.
    ASSERT_EQ(EarlierLists().front().Names.size(), 40u);
    EXPECT_EQ(EarlierLists().front().Names[5], "Level06");
}

// A store as each build leaves it, started with the shipped eighty levels.
class FollowBoardsStore : public ::testing::Test {
protected:
    FollowBoardsStore() : _runtime(Options()) {}

    Engine::RuntimeOptions Options()
    {
        Engine::RuntimeOptions options;
        auto store = std::make_unique<Testing::RecordingStore>();
        // The raw pointer is taken before the move below, after which the options own the store;
        // the tests use it without owning it.
        Store = store.get();
        options.Preferences = std::move(store);
        return options;
    }

    static const LevelList& Eighty() { return EarlierLists()[1]; }

    // Must stay declared before _runtime. Members are initialised in the order of declaration, and
    // Options() sets Store while _runtime is being built; declared later, the nullptr here would
    // overwrite that pointer.
    Testing::RecordingStore* Store = nullptr;
    Engine::LogCapture Log;

private:
    Engine::Runtime _runtime;
};

// Before the eighty levels the sixth level was Level06; in the eighty it is the eighth.
TEST_F(FollowBoardsStore, AStoreOfTheFortyLevelsFollowsItsBoardsOnce)
{
    // With neither a LevelList key nor any record, the store is taken as one of the forty levels.
    Store->SetInt("CurrentLevel", 5);
    Store->SetInt("MaxLevel", 5);
    // Drops whatever the setup committed, so that the count below is of Apply's commits alone.
    Store->Commits.clear();
    FollowBoards::Apply(Eighty());
    EXPECT_EQ(Progress::CurrentLevel(), 7);
    EXPECT_EQ(Progress::MaxLevel(), 7) << "Level01-06 stay unlocked, and Level41 and Level42 between them";
    EXPECT_EQ(Progress::LevelList(), Fingerprint(Eighty().Names));
    ASSERT_EQ(Store->Commits.size(), 1u) << "the move and its list in one commit";
    EXPECT_EQ(Log.Count(Engine::LogLevel::Info), 1u);
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Info, "level 6 (Level06) is now level 8"));

    // The second call finds the fingerprint of the very list it is given, so it must neither write
    // nor log. Without that stop, level 7 would be read as a number of the old list and moved
    // again.
    Log.Clear();
    Store->Commits.clear();
    FollowBoards::Apply(Eighty());
    EXPECT_EQ(Progress::CurrentLevel(), 7) << "moved once only";
    EXPECT_TRUE(Store->Commits.empty());
    EXPECT_TRUE(Log.Lines().empty());
}

// Records came with the eighty levels: a store holding one was written for them.
TEST_F(FollowBoardsStore, AStoreWithRecordsAndNoListWasWrittenForTheEighty)
{
    Store->SetInt("CurrentLevel", 5);
    Store->SetInt("MaxLevel", 5);
    // This one key changes the outcome: the same level 5 moves to 7 in the test above and stays at
    // 5 here.
    Store->SetInt("StarsFor3", 2);
    FollowBoards::Apply(Eighty());
    EXPECT_EQ(Progress::CurrentLevel(), 5);
    EXPECT_EQ(Progress::MaxLevel(), 5);
    EXPECT_EQ(Progress::StarsFor(3), 2);
    EXPECT_EQ(Progress::LevelList(), Fingerprint(Eighty().Names));
}

TEST_F(FollowBoardsStore, ARecordedListMovesTheLevelsAndTheRecordsToANewOrder)
{
    Store->SetString("LevelList", Fingerprint(Eighty().Names));
    Store->SetInt("CurrentLevel", 2);
    // Places 0 to 3 are unlocked and the swap stays inside them, so the best level remains 3.
    Store->SetInt("MaxLevel", 3);
    Store->SetInt("StarsFor1", 3);
    Store->SetInt("BestMovesFor1", 4);
    Store->SetInt("StarsFor3", 1);
    LevelList next = Eighty();
    std::swap(next.Names[1], next.Names[3]); // Level02 and Level41 trade places
    FollowBoards::Apply(next);
    EXPECT_EQ(Progress::CurrentLevel(), 2) << "Level03 did not move";
    EXPECT_EQ(Progress::MaxLevel(), 3);
    EXPECT_EQ(Progress::StarsFor(3), 3) << "Level02's record went with it";
    EXPECT_EQ(Progress::BestMovesFor(3), 4);
    EXPECT_EQ(Progress::StarsFor(1), 1) << "and Level41's the other way";
    // Level41 had stars but no best moves, so the 4 that Level02 had at place 1 must be removed,
    // not just left unwritten.
    EXPECT_EQ(Progress::BestMovesFor(1), std::nullopt);
    EXPECT_EQ(Progress::LevelList(), Fingerprint(next.Names));
}

TEST_F(FollowBoardsStore, AnUnknownListOrANewStoreMovesNothing)
{
    FollowBoards::Apply(Eighty());
    EXPECT_EQ(Progress::CurrentLevel(), 0);
    // A missing key also reads as level 0, so only this line shows that no level was written.
    EXPECT_FALSE(Store->HasKey("CurrentLevel"));
    EXPECT_EQ(Progress::LevelList(), Fingerprint(Eighty().Names)) << "a new store is written for this list";

    // A fingerprint that matches no earlier list gives no order to move from: the level keeps its
    // number, a warning names the fingerprint, and the store is marked with the list given.
    Store->SetString("LevelList", "0123456789abcdef");
    Store->SetInt("CurrentLevel", 5);
    FollowBoards::Apply(Eighty());
    EXPECT_EQ(Progress::CurrentLevel(), 5);
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "0123456789abcdef"));
    EXPECT_EQ(Progress::LevelList(), Fingerprint(Eighty().Names));
}

TEST_F(FollowBoardsStore, AWinKeepsTheListBesideIt)
{
    Progress::KeepLevelList("00000000000000aa");
    // With the key gone, the win is expected to bring back the value handed to KeepLevelList, in
    // the same commit as its own result.
    Store->DeleteKey("LevelList");
    Store->Commits.clear();
    Progress::RecordWin(0, 1, 3, 1);
    ASSERT_EQ(Store->Commits.size(), 1u);
    EXPECT_EQ(Progress::LevelList(), "00000000000000aa");
}

} // namespace
} // namespace Tandrel
