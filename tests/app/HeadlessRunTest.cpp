/*
 * Runs the headless game with different command lines and checks its exit code, its error text,
 * the JSON outcome and the files it leaves behind. The level test compares the outcome with a
 * scene, cycle and mirroring worked out from the shipped settings. The progress tests run the game
 * several times on one temporary folder: a run without --level shows what the runs before it
 * stored. Two more tests prepare the store by hand before the first run, and the last one checks
 * that a run without a data folder leaves the folders around it unchanged.
 */
#include "support/Files.h"
#include "support/Tandrel.h"

#include "store/FolderLock.h"
#include "store/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

namespace fs = std::filesystem;
using Testing::ReadBytes;
using Testing::ReadJson;
using Testing::RunHeadless;
using Testing::RunResult;
using Testing::TempDir;

// The name also begins that of a damaged store once it is set aside, so the search for such files
// is built from it.
constexpr const char* StoreName = "preferences.sqlite3";

// The level list as the shipped settings give it, and the rules a level number follows
// through it, worked out here on 64 bits so the binary is checked against the rule itself.
struct ShippedLevels {
    // A level number below the count is a direct index into this list.
    std::vector<std::string> Names;
    // Index of the first scene that comes back after the list has been played through; the scenes
    // before it are seen once.
    int64_t Offset = 1;

    ShippedLevels()
    {
        // A missing "Levels" throws here and fails the test, while a missing offset falls back to
        // 1.
        const nlohmann::json settings = ReadJson(Testing::SourceAssets() / "configuration.json");
        Names = settings.at("Levels").get<std::vector<std::string>>();
        Offset = settings.value("NonRepeatLevelOffset", 1);
    }
    // Signed on purpose: comparing a signed level with the unsigned size() would convert the level
    // to unsigned.
    int64_t Count() const { return static_cast<int64_t>(Names.size()); }
    std::string Scene(int64_t level) const
    {
        // With 10 names and offset 1, level 18 gives 1 + 8 % 9 = 9, level 19 gives 1 + 9 % 9 = 1
        // and level 20 gives 1 + 0 % 9 = 1. The offset must be below the count, or the second
        // remainder divides by zero.
        const int64_t index = level < Count() ? level : Offset + (level % Count()) % (Count() - Offset);
        return Names[static_cast<std::size_t>(index)];
    }
    // The first pass is cycle 0. With 10 names and offset 1 a later cycle is 9 levels long: 10 to
    // 18 are cycle 1, and 19 starts cycle 2.
    int64_t Cycle(int64_t level) const { return level < Count() ? 0 : (level - Count()) / (Count() - Offset) + 1; }
    bool Flipped(const std::string& scene) const
    {
        // The first SceneData component found decides. Objects without components are passed over,
        // and a missing component or "Flip" counts as not flipped.
        const nlohmann::json document = ReadJson(Testing::SourceAssets() / "scenes" / (scene + ".json"));
        for (const auto& object : document.at("objects"))
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "SceneData")
                    return component.value("Flip", false);
        return false;
    }
};

// The -1 defaults make a missing key fail, since no level expected here is negative.
void ExpectLevel(const nlohmann::json& outcome, int64_t level)
{
    EXPECT_EQ(outcome.value("level", int64_t{-1}), level);
    EXPECT_EQ(outcome.value("current_level", int64_t{-1}), level);
}

TEST(HeadlessRun, LevelNumbersPlayTheirSceneCycleAndMirror)
{
    const ShippedLevels levels;
    // Must hold before Scene() and Cycle() are called, as both divide by the difference.
    ASSERT_GT(levels.Count(), levels.Offset);
    const int64_t count = levels.Count();
    const int64_t repeats = count - levels.Offset;
    // The cases sit on the edges of the passes. With 10 names and offset 1 the first six are 0, 9,
    // 10, 11, 19 and 29, in cycles 0, 0, 1, 1, 2 and 3.
    const int64_t cases[] = {0,
                             count - 1,
                             count,
                             count + 1,
                             count + repeats,
                             count + 2 * repeats + 1,
                             100,
                             12345,
                             std::numeric_limits<int32_t>::max()};
    for (int64_t level : cases) {
        SCOPED_TRACE("level " + std::to_string(level));
        const RunResult run = RunHeadless({"--level", std::to_string(level)});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const nlohmann::json outcome = run.Outcome();
        const std::string scene = levels.Scene(level);
        EXPECT_EQ(outcome.value("scene", ""), scene);
        EXPECT_EQ(outcome.value("cycle", int64_t{-1}), levels.Cycle(level));
        // The two causes do not cancel out: a scene flipped by its own data stays mirrored in an
        // odd cycle.
        EXPECT_EQ(outcome.value("mirrored", false), levels.Cycle(level) % 2 == 1 || levels.Flipped(scene));
        ExpectLevel(outcome, level);
        // No data folder is given, so a higher level from an earlier case cannot show up here.
        EXPECT_EQ(outcome.value("max_level", int64_t{-1}), level);
    }
}

TEST(HeadlessRun, ProgressCarriesOverThroughTheDataDirectory)
{
    TempDir data;
    const std::string dir = data.Path().string();
    RunResult run = RunHeadless({"--data-dir", dir, "--level", "3"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 3);
    EXPECT_TRUE(fs::exists(data.Path() / StoreName));

    // Without --level the number can only come from the store.
    run = RunHeadless({"--data-dir", dir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 3);
    EXPECT_EQ(run.Outcome().value("max_level", -1), 3);

    // Going back to an earlier level keeps the highest one reached.
    run = RunHeadless({"--data-dir", dir, "--level", "1"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    run = RunHeadless({"--data-dir", dir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 1);
    EXPECT_EQ(run.Outcome().value("max_level", -1), 3);
}

// A second game on a folder another game holds would write its wins over the other's: it
// is refused, and the folder's progress is left as it was.
TEST(HeadlessRun, ASecondGameOnAHeldFolderIsRefusedAndWritesNothing)
{
    TempDir data;
    const std::string dir = data.Path().string();
    ASSERT_EQ(RunHeadless({"--data-dir", dir, "--level", "3"}).ExitCode, 0);
    const std::string stored = ReadBytes(data.Path() / StoreName);
    {
        // The lock lives until the end of this block; the run after it needs the folder free
        // again.
        const std::unique_ptr<Engine::FolderLock> held = Engine::FolderLock::Take(data.Path());
        ASSERT_NE(held, nullptr);
        // Both the level and the swipe differ from the stored state, so a game that did start
        // would have something to write.
        const RunResult refused = RunHeadless({"--data-dir", dir, "--level", "5", "--swipes", "R"});
        EXPECT_EQ(refused.ExitCode, 2) << refused.Err;
        EXPECT_NE(refused.Err.find("already running with this data folder"), std::string::npos) << refused.Err;
        EXPECT_NE(refused.Err.find(dir), std::string::npos) << refused.Err;
        EXPECT_EQ(ReadBytes(data.Path() / StoreName), stored);
    }
    const RunResult run = RunHeadless({"--data-dir", dir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 3);
}

// A store the forty-level build left at its sixth level, Level06, is on Level06 still.
TEST(HeadlessRun, AStoreOfAnotherLevelOrderPlaysTheSameBoard)
{
    TempDir data;
    {
        const auto store = Engine::SqlitePreferenceStore::Open(data.Path());
        // Stored levels count from 0, so 5 is the sixth level, which the message below calls level
        // 6.
        store->SetInt("CurrentLevel", 5);
        store->SetInt("MaxLevel", 5);
    }
    const ShippedLevels shipped;
    // The expected number is looked up, so the test holds when the shipped list is reordered.
    const int64_t place = std::find(shipped.Names.begin(), shipped.Names.end(), "Level06") - shipped.Names.begin();
    RunResult run = RunHeadless({"--data-dir", data.Path().string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Outcome().value("scene", ""), "Level06");
    ExpectLevel(run.Outcome(), place);
    EXPECT_NE(run.Err.find("level 6 (Level06) is now level"), std::string::npos) << run.Err;
    // The second run shows that the new number was stored: moving it again would change the level
    // and repeat the message.
    run = RunHeadless({"--data-dir", data.Path().string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), place);
    EXPECT_EQ(run.Err.find("is now level"), std::string::npos) << "moved once: " << run.Err;
}

TEST(HeadlessRun, DamagedStoreIsSetAsideAndTheRunStartsFresh)
{
    TempDir data;
    std::string garbage;
    for (int i = 0; i < 200; ++i)
        garbage += "this is no database, line " + std::to_string(i) + "\n";
    Testing::WriteBytes(data.Path() / StoreName, garbage);

    const RunResult run = RunHeadless({"--data-dir", data.Path().string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 0);

    std::vector<fs::path> setAside;
    // rfind with position 0 matches at the start of the name only, which makes it a prefix test.
    for (const auto& entry : fs::directory_iterator(data.Path()))
        if (entry.path().filename().string().rfind(std::string(StoreName) + ".corrupt-", 0) == 0)
            setAside.push_back(entry.path());
    ASSERT_EQ(setAside.size(), 1u) << "files: " << ::testing::PrintToString(Testing::ListTree(data.Path()));
    // The damaged bytes are kept whole under the new name, while a new store takes the old one.
    EXPECT_EQ(ReadBytes(setAside[0]), garbage);
    EXPECT_TRUE(fs::exists(data.Path() / StoreName));
    EXPECT_NE(run.Err.find("warning"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(setAside[0].filename().string()), std::string::npos) << run.Err;
}

TEST(HeadlessRun, NegativeLevelIsRefusedAndStoresNothing)
{
    TempDir data;
    const std::string dir = data.Path().string();
    ASSERT_EQ(RunHeadless({"--data-dir", dir, "--level", "3"}).ExitCode, 0);

    RunResult run = RunHeadless({"--data-dir", dir, "--level", "-1"});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("--level"), std::string::npos) << run.Err;

    // The refused run must leave the earlier level 3 in place.
    run = RunHeadless({"--data-dir", dir});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 3);

    // In an empty folder the refusal has to come before a store is created.
    TempDir fresh;
    run = RunHeadless({"--data-dir", fresh.Path().string(), "--level", "-1"});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(Testing::ListTree(fresh.Path()).empty());
}

TEST(HeadlessRun, WithoutDataDirectoryNothingIsWritten)
{
    TempDir home;
    TempDir work;
    TempDir temp;
    const Testing::AssetsCopy assets;
    // Listed before the first run, to be compared with the listing after the second.
    const std::vector<std::string> shipped = Testing::ListTree(assets.Path());
    Testing::RunSettings settings;
    settings.WorkingDirectory = work.Path();
    // The XDG folders lie inside the temporary home, so one listing of it covers them all.
    settings.Environment = {{"HOME", home.Path().string()},
                            {"XDG_DATA_HOME", (home.Path() / "data").string()},
                            {"XDG_CONFIG_HOME", (home.Path() / "config").string()},
                            {"XDG_STATE_HOME", (home.Path() / "state").string()},
                            {"XDG_CACHE_HOME", (home.Path() / "cache").string()},
                            {"TMPDIR", temp.Path().string()}};

    RunResult run = RunHeadless({"--assets", assets.Path().string(), "--level", "3"}, settings);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 3);

    // The level lived in memory only: the next run starts from the beginning again.
    run = RunHeadless({"--assets", assets.Path().string()}, settings);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectLevel(run.Outcome(), 0);

    EXPECT_TRUE(Testing::ListTree(home.Path()).empty());
    EXPECT_TRUE(Testing::ListTree(work.Path()).empty());
    EXPECT_TRUE(Testing::ListTree(temp.Path()).empty());
    EXPECT_EQ(Testing::ListTree(assets.Path()), shipped);
}

} // namespace
} // namespace Tandrel
