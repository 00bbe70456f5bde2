/*
 * Checks what the game remembers between runs: levels, skin, money, the sound and vibration
 * switches, the list of received skins and the record of each level. Calls go through Progress,
 * which finds its store through the running engine, and the results are checked both through
 * Progress and directly in a recording store. That store lists the keys written and how they were
 * grouped into commits, so the tests can also tell what was left unwritten. Values of the wrong
 * type or out of range are planted in the store to show that they read as defaults and leave a
 * warning in the captured log.
 */
#include "progress/Progress.h"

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

using Testing::RecordingStore;
using Received = std::vector<int32_t>;

// The volume setter is a plain function and has no object to keep its value in, hence the global.
// Empty means it was not called, which differs from a volume of 0.
std::optional<float> g_volume;
void RecordVolume(float volume) { g_volume = volume; }

// Progress reaches the store through the current engine: each test gets a fresh runtime
// over an empty recording store, i.e. a new installation.
class ProgressTest : public ::testing::Test {
protected:
    // Options() assigns Store while _runtime is being initialised, so _runtime has to stay the
    // last member. Declared before Store, it would have its pointer overwritten by Store's own
    // nullptr initialiser.
    ProgressTest() : _runtime(Options()) {}
    // The recorder is this file's, not the game's.
    ~ProgressTest() override { g_volume.reset(); }

    Engine::RuntimeOptions Options()
    {
        Engine::RuntimeOptions options;
        auto store = std::make_unique<RecordingStore>();
        // The pointer is taken before the move, which leaves the local unique_ptr empty.
        Store = store.get();
        options.Preferences = std::move(store);
        return options;
    }

    // Not owned: the store was handed over with the runtime's options, so the pointer is good for
    // as long as the test body runs.
    RecordingStore* Store = nullptr;
    Engine::LogCapture Log;

private:
    Engine::Runtime _runtime;
};

// Reading must not write: defaults are worked out on each read, and even restoring the skin list
// with its default skin leaves the store untouched. Nothing stored is the normal first start and
// gives no warning.
TEST_F(ProgressTest, NewInstallationReadsDefaultsAndWritesNothing)
{
    EXPECT_EQ(Progress::CurrentLevel(), 0);
    EXPECT_EQ(Progress::MaxLevel(), 0);
    EXPECT_EQ(Progress::CurrentSkin(), 0);
    EXPECT_EQ(Progress::Money(), 0);
    EXPECT_TRUE(Progress::SoundOn());
    EXPECT_TRUE(Progress::Vibrate());
    Progress::Skins().Restore();
    EXPECT_EQ(Progress::Skins().ReceivedSkins, Received{0});
    EXPECT_EQ(Progress::Skins().Key, "Players");
    EXPECT_TRUE(Store->Writes.empty());
    EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(ProgressTest, CurrentLevelRaisesMaxLevelButNeverLowersIt)
{
    // The best level is set first to a lower value, so the 5 that follows has something to raise;
    // the later 2 is below it and changes the current level alone.
    Progress::SetMaxLevel(3);
    Progress::SetCurrentLevel(5);
    EXPECT_EQ(Progress::CurrentLevel(), 5);
    EXPECT_EQ(Progress::MaxLevel(), 5);

    Progress::SetCurrentLevel(2);
    EXPECT_EQ(Progress::CurrentLevel(), 2);
    EXPECT_EQ(Progress::MaxLevel(), 5);
    // Read past Progress, with a fallback of -1 that no expected value equals, so a missing key
    // cannot pass for a stored one.
    EXPECT_EQ(Store->GetInt("CurrentLevel", -1), 2);
    EXPECT_EQ(Store->GetInt("MaxLevel", -1), 5);
}

TEST_F(ProgressTest, ALevelAndTheBestLevelItRaisesAreCommittedTogether)
{
    Progress::SetCurrentLevel(3);
    Progress::SetCurrentLevel(1);
    using Commit = std::vector<std::string>;
    // Each inner list is one commit. Level 3 raises the best level from 0, so both keys go
    // together; level 1 raises nothing and is committed alone.
    EXPECT_EQ(Store->Commits, (std::vector<Commit>{{"CurrentLevel", "MaxLevel"}, {"CurrentLevel"}}));
}

TEST_F(ProgressTest, CurrentLevelEqualToMaxLevelLeavesMaxLevelUnwritten)
{
    Progress::SetMaxLevel(4);
    // Forgets the write made by the setup, so only what SetCurrentLevel writes is compared.
    Store->Writes.clear();
    Progress::SetCurrentLevel(4);
    EXPECT_EQ(Store->Writes, std::vector<std::string>{"CurrentLevel"});
}

// The best level is kept at or above the current one by SetCurrentLevel, not by SetMaxLevel.
// Setting 2 after reaching 5 leaves the best level below the current one, so callers of
// SetMaxLevel have to mind the order themselves.
TEST_F(ProgressTest, MaxLevelSetDirectlyIsStoredUnchecked)
{
    Progress::SetCurrentLevel(5);
    Progress::SetMaxLevel(2);
    EXPECT_EQ(Progress::MaxLevel(), 2);
    EXPECT_EQ(Progress::CurrentLevel(), 5);
    EXPECT_EQ(Store->GetInt("MaxLevel", -1), 2);
}

TEST_F(ProgressTest, NegativeStoredLevelReadsAsZeroWithAWarning)
{
    for (const char* key : {"CurrentLevel", "MaxLevel"}) {
        SCOPED_TRACE(key);
        Log.Clear();
        Store->SetInt(key, -5);
        // The key picks the getter, so each key is checked through the one that reads it.
        const int32_t read = std::string(key) == "CurrentLevel" ? Progress::CurrentLevel() : Progress::MaxLevel();
        EXPECT_EQ(read, 0);
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"" + std::string(key) + "\""));
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "-5"));
        Store->DeleteKey(key);
    }
}

// The type of the stored value counts, not whether its text looks like a number: "12" is refused
// and the default returned.
TEST_F(ProgressTest, TextWhereANumberBelongsReadsAsTheDefaultWithAWarning)
{
    struct Case {
        const char* Key;
        // Lambdas that capture nothing convert to this pointer, which lets the two switches report
        // their bool as 1 or 0 beside the int getters.
        int32_t (*Read)();
        int32_t Default;
    };
    const Case cases[] = {
        {"CurrentLevel", &Progress::CurrentLevel, 0},
        {"MaxLevel", &Progress::MaxLevel, 0},
        {"CurrentSkin", &Progress::CurrentSkin, 0},
        {"Money", &Progress::Money, 0},
        {"MusicOn", [] { return Progress::SoundOn() ? 1 : 0; }, 1},
        {"InvertControl", [] { return Progress::Vibrate() ? 1 : 0; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        Log.Clear();
        Store->SetString(c.Key, "12");
        EXPECT_EQ(c.Read(), c.Default);
        // One read gives exactly one warning, which must name the key and quote the text found.
        ASSERT_EQ(Log.Count(Engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"" + std::string(c.Key) + "\""));
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"12\""));

        // A stored number equal to the default is no text.
        Log.Clear();
        // A getter that told a wrong type by getting its default back would warn here too, so the
        // default is stored as a real number and must read silently.
        Store->SetInt(c.Key, c.Default);
        EXPECT_EQ(c.Read(), c.Default);
        EXPECT_TRUE(Log.Lines().empty());
        Store->DeleteKey(c.Key);
    }
}

TEST_F(ProgressTest, MusicSwitchReadsOnlyOneAsOnAndSetsTheVolume)
{
    Progress::SetVolumeSetter(&RecordVolume);
    // A missing key means on, but a stored number means on only if it is 1; 2 and -1 are off like
    // 0.
    for (int32_t stored : {0, 2, -1}) {
        Store->SetInt("MusicOn", stored);
        EXPECT_FALSE(Progress::SoundOn()) << "stored " << stored;
    }

    Progress::SetSoundOn(true);
    EXPECT_EQ(Store->GetInt("MusicOn", -1), 1);
    EXPECT_TRUE(Progress::SoundOn());
    // The setter gets full volume or silence along with the stored switch, so the sound follows at
    // once.
    EXPECT_EQ(g_volume, 1.0f);

    Progress::SetSoundOn(false);
    EXPECT_EQ(Store->GetInt("MusicOn", -1), 0);
    EXPECT_FALSE(Progress::SoundOn());
    EXPECT_EQ(g_volume, 0.0f);
}

TEST_F(ProgressTest, VibrationIsStoredUnderInvertControlOnly)
{
    Progress::SetVibrate(false);
    // The whole list of writes is compared, so a second key written beside this one would fail the
    // test.
    EXPECT_EQ(Store->Writes, std::vector<std::string>{"InvertControl"});
    EXPECT_EQ(Store->GetInt("InvertControl", -1), 0);
    EXPECT_FALSE(Progress::Vibrate());

    Progress::SetVibrate(true);
    EXPECT_EQ(Store->GetInt("InvertControl", -1), 1);
    EXPECT_TRUE(Progress::Vibrate());
    // As with the sound, a stored number other than 1 reads as off.
    Store->SetInt("InvertControl", 2);
    EXPECT_FALSE(Progress::Vibrate());
}

TEST_F(ProgressTest, SkinAndMoneyRoundTrip)
{
    Progress::SetCurrentSkin(7);
    Progress::SetMoney(250);
    EXPECT_EQ(Progress::CurrentSkin(), 7);
    EXPECT_EQ(Progress::Money(), 250);
    EXPECT_EQ(Store->Writes, (std::vector<std::string>{"CurrentSkin", "Money"}));
}

TEST_F(ProgressTest, RestoreKeepsEveryWholeNumberPieceInOrderAndWarnsOfTheRest)
{
    struct Case {
        const char* Stored;
        Received Expected;
        bool Warns;
    };
    // Pieces are taken whole or dropped: "4x" does not become 4, and 2147483648, one past the
    // largest int32_t, is left out and not wrapped. Duplicates and negative numbers stay, since
    // Restore does not know how many skins there are. The separator after the last piece is no
    // fault and brings no warning.
    const Case cases[] = {
        {"3;;x;7", {3, 7}, true},
        {"0;0;", {0, 0}, false},
        {"0;0;0;0;0;0;0;0;", {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"", {}, false},
        {"0;4;2;", {0, 4, 2}, false},
        {"5", {5}, false},
        {"-2;12", {-2, 12}, false},
        {"4x;5;", {5}, true},
        {"2147483647;2147483648;", {2147483647}, true},
        {"skins", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.Stored + "\"");
        Log.Clear();
        Progress::CollectionState skins("Players");
        // Restore has to replace the list, so it starts with entries that must not survive.
        skins.ReceivedSkins = {9, 9};
        Store->SetString("Players", c.Stored);
        skins.Restore();
        EXPECT_EQ(skins.ReceivedSkins, c.Expected);
        EXPECT_EQ(Log.Count(Engine::LogLevel::Warning), c.Warns ? 1u : 0u);
        if (c.Warns) {
            EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"Players\""));
        }
    }
}

// A value of the wrong type is treated as if nothing were stored and gives the default skin. That
// differs from text without a usable piece, such as "skins", which gives an empty list.
TEST_F(ProgressTest, RestoreOfANumberWhereTheListBelongsOwnsTheDefaultSkinWithAWarning)
{
    Store->SetInt("Players", 5);
    Progress::CollectionState skins("Players");
    skins.Restore();
    EXPECT_EQ(skins.ReceivedSkins, Received{0});
    EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"Players\""));
}

TEST_F(ProgressTest, ReceivedCountCountsEachEntryOfTheCollectionOnce)
{
    struct Case {
        Received List;
        std::size_t CollectionSize;
        std::size_t Expected;
    };
    // An entry counts once, and only if it is an index into the collection. In {0, 8, 9, -1,
    // 2147483647} of 8 just the 0 lies between 0 and 7, which makes 1; {7, 7, 6} makes 2. With a
    // collection of 0 even index 0 lies outside.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 8, 1},
        {{0, 4, 2}, 8, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 8, 8},
        {{7, 7, 6}, 8, 2},
        {{0, 8, 9, -1, 2147483647}, 8, 1},
        {{}, 8, 0},
        {{0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.List) + " of " + std::to_string(c.CollectionSize));
        Progress::CollectionState skins("Players");
        skins.ReceivedSkins = c.List;
        EXPECT_EQ(skins.ReceivedCount(c.CollectionSize), c.Expected);
        // Duplicates and foreign indexes are skipped in the count but stay in the list, so a later
        // save would still write them.
        EXPECT_EQ(skins.ReceivedSkins, c.List) << "counting changes nothing";
    }
}

TEST_F(ProgressTest, RestoreWithNothingStoredOwnsTheDefaultSkin)
{
    Progress::CollectionState skins("Players");
    skins.Restore();
    EXPECT_EQ(skins.ReceivedSkins, Received{0});
}

TEST_F(ProgressTest, SaveWritesEachIndexFollowedBySeparator)
{
    struct Case {
        Received List;
        const char* Stored;
    };
    // The separator follows each index, the last one included; Restore accepts that form.
    const Case cases[] = {{{}, ""}, {{0, 5}, "0;5;"}, {{0, 4, 2}, "0;4;2;"}, {{-3}, "-3;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("expecting \"") + c.Stored + "\"");
        Progress::CollectionState skins("Players");
        skins.ReceivedSkins = c.List;
        skins.Save();
        // An empty list must still leave its key behind, because a missing key would restore as
        // the default skin.
        EXPECT_TRUE(Store->HasKey("Players"));
        EXPECT_EQ(Store->GetString("Players", "missing"), c.Stored);
    }
}

TEST_F(ProgressTest, AddSavesOnlyANewIndex)
{
    Progress::CollectionState skins("Players");
    skins.Restore();
    // Skin 0 is already in the list from Restore, so adding it is no change and the store stays
    // empty.
    skins.Add(0);
    EXPECT_TRUE(Store->Writes.empty());

    skins.Add(5);
    EXPECT_EQ(skins.ReceivedSkins, (Received{0, 5}));
    // The first real addition writes the whole list, which also puts the default skin into the
    // store for the first time.
    EXPECT_EQ(Store->GetString("Players", ""), "0;5;");
    EXPECT_EQ(Store->Writes, std::vector<std::string>{"Players"});

    skins.Add(5);
    // Still the one write from before: a repeated index is not saved again.
    EXPECT_EQ(Store->Writes.size(), 1u);
}

TEST_F(ProgressTest, SavedSkinsComeBackInANewSet)
{
    Progress::CollectionState first("Players");
    first.Restore();
    first.Add(2);
    first.Add(1);
    Progress::CollectionState second("Players");
    second.Restore();
    // The order is that in which the skins were received, not sorted: 2 was added before 1.
    EXPECT_EQ(second.ReceivedSkins, (Received{0, 2, 1}));
}

} // namespace
} // namespace Tandrel

namespace Tandrel {
namespace {

// A level's record: each win keeps the best stars and the fewest moves of all the wins so
// far, under keys named as "ReloadsFor" + the level is.
TEST_F(ProgressTest, AWinKeepsTheBestStarsAndTheFewestMovesOfAllWinsOfItsLevel)
{
    struct Win {
        int32_t Moves;
        int32_t Stars;
        int32_t BestStars; // kept after it
        int32_t BestMoves;
    };
    // Stars and moves are kept apart, each at its own best, so a record may join two wins. The
    // last row shows it: the fewest moves fall to 5 while the 3 stars of an earlier win of 6 moves
    // remain.
    const Win wins[] = {
        {9, 1, 1, 9},
        {7, 2, 2, 7},
        {12, 1, 2, 7}, // a worse win takes nothing away
        {6, 3, 3, 6},
        {6, 2, 3, 6},  // the same moves after a hint: fewer stars, nothing lost
        {5, 0, 3, 5},  // a win counted with no par still sets the fewest moves
    };
    EXPECT_EQ(Progress::StarsFor(7), 0) << "an older store has no record";
    EXPECT_EQ(Progress::BestMovesFor(7), std::nullopt);
    for (const Win& w : wins) {
        SCOPED_TRACE(testing::Message() << w.Moves << " moves, " << w.Stars << " stars");
        // The last argument is the level the win leads on to.
        Progress::RecordWin(7, w.Moves, w.Stars, 8);
        EXPECT_EQ(Progress::StarsFor(7), w.BestStars);
        EXPECT_EQ(Progress::BestMovesFor(7), w.BestMoves);
        EXPECT_EQ(Store->GetInt("StarsFor7", -1), w.BestStars);
        EXPECT_EQ(Store->GetInt("BestMovesFor7", -1), w.BestMoves);
    }
    // Only the won level's record, and no other level's.
    EXPECT_EQ(Progress::StarsFor(8), 0);
    // No record is an empty optional and not 0, since 0 moves is a possible result for a level won
    // as it starts.
    EXPECT_EQ(Progress::BestMovesFor(6), std::nullopt);
    EXPECT_TRUE(Log.Lines().empty());
}

// The record and the level the win leads on to reach the disk in one commit: a kill leaves
// either all of them or none.
TEST_F(ProgressTest, AWinsRecordIsCommittedWithTheLevelItLeadsTo)
{
    using Commit = std::vector<std::string>;
    // Four wins make four commits, each with just the keys that change. The first sets the record
    // and both levels; the second betters nothing and writes the current level alone; the third
    // betters stars and moves, while the best level is already 4; the last has no stars to write
    // and raises the best level to 13.
    Progress::RecordWin(3, 6, 2, 4);
    Progress::RecordWin(3, 9, 1, 4);    // nothing of the record to better
    Progress::RecordWin(3, 5, 3, 4);
    Progress::RecordWin(12, 4, 0, 13); // no par: no stars written
    EXPECT_EQ(Store->Commits, (std::vector<Commit>{{"StarsFor3", "BestMovesFor3", "CurrentLevel", "MaxLevel"},
                                                   {"CurrentLevel"},
                                                   {"StarsFor3", "BestMovesFor3", "CurrentLevel"},
                                                   {"BestMovesFor12", "CurrentLevel", "MaxLevel"}}));
    EXPECT_FALSE(Store->HasKey("StarsFor12"));
    EXPECT_EQ(Progress::CurrentLevel(), 13);
    EXPECT_EQ(Progress::MaxLevel(), 13);
}

// An edited or damaged record reads as none, with a warning naming it, and the next win
// writes a sound one over it.
TEST_F(ProgressTest, ARecordThatCannotBeTrueReadsAsNoneWithAWarning)
{
    struct Case {
        const char* Name;
        void (*Damage)(Engine::IPreferenceStore&);
        const char* Key;
        // What the warning must quote: text appears in quotation marks, a number without them.
        const char* Said;
    };
    const Case cases[] = {
        {"stars as text", [](Engine::IPreferenceStore& s) { s.SetString("StarsFor2", "3"); }, "StarsFor2", "\"3\""},
        {"four stars", [](Engine::IPreferenceStore& s) { s.SetInt("StarsFor2", 4); }, "StarsFor2", "4"},
        {"stars below none", [](Engine::IPreferenceStore& s) { s.SetInt("StarsFor2", -1); }, "StarsFor2", "-1"},
        {"moves as text", [](Engine::IPreferenceStore& s) { s.SetString("BestMovesFor2", "x"); }, "BestMovesFor2", "\"x\""},
        {"moves below none", [](Engine::IPreferenceStore& s) { s.SetInt("BestMovesFor2", -3); }, "BestMovesFor2", "-3"},
        {"moves of -1", [](Engine::IPreferenceStore& s) { s.SetInt("BestMovesFor2", -1); }, "BestMovesFor2", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The round before ended with a win that wrote both keys. Without these deletions the
        // undamaged key would still hold a value and not read as none.
        Store->DeleteKey("StarsFor2");
        Store->DeleteKey("BestMovesFor2");
        c.Damage(*Store);
        Log.Clear();
        EXPECT_EQ(Progress::StarsFor(2), 0);
        EXPECT_EQ(Progress::BestMovesFor(2), std::nullopt);
        // Both getters were called, yet one warning is expected: the damaged key gives it, and the
        // missing one stays silent.
        ASSERT_EQ(Log.Count(Engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, "\"" + std::string(c.Key) + "\""));
        EXPECT_TRUE(Log.Contains(Engine::LogLevel::Warning, c.Said));
        // The damaged value must not compete as a best. Compared as they stand, 4 stars would beat
        // the 1 won here, and -3 moves would beat 8, and the damage would stay for good.
        Progress::RecordWin(2, 8, 1, 3);
        // The fallback of -9 differs from each planted value and from the expected ones, so a
        // missing key shows up as such.
        EXPECT_EQ(Store->GetInt("StarsFor2", -9), 1);
        EXPECT_EQ(Store->GetInt("BestMovesFor2", -9), 8);
    }
}

} // namespace
} // namespace Tandrel
