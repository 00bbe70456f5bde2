#include "progress/Progress.h"

#include "engine/TempFolder.h"

#include "store/SqlitePreferenceStore.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define TANDREL_KILL_TEST 1
#endif

// A win writes the level and raises the best level. A player's phone may kill the game at
// any moment of that, so the test kills a process that does nothing but win, again and again
// at random moments, and looks at the store each time as the next start would find it.
// TANDREL_KILL_TRIALS sets how many kills (default 20).

namespace Tandrel {
namespace {

namespace fs = std::filesystem;

#ifdef TANDREL_KILL_TEST

// Says on `ready` once its first win is written, so the kill lands among the wins however
// slowly a loaded machine starts the process, and that win must be found after the kill.
[[noreturn]] void WinForEver(const fs::path& directory, int ready)
{
    Engine::RuntimeOptions options;
    options.Preferences = Engine::SqlitePreferenceStore::Open(directory);
    Engine::Runtime runtime(std::move(options));
    int32_t level = Progress::CurrentLevel() + 1;
    Progress::SetCurrentLevel(level);
    const char go = 1;
    if (write(ready, &go, 1) != 1)
        _exit(1);
    for (++level;; ++level)
        Progress::SetCurrentLevel(level);
}

std::string IntegrityOf(const fs::path& path)
{
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return verdict;
}

bool AnythingSetAside(const fs::path& directory)
{
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            return true;
    return false;
}

TEST(ProgressKill, AKillAtAnyMomentOfAWinLeavesTheLevelAtMostTheBestLevel)
{
    const char* setting = std::getenv("TANDREL_KILL_TRIALS");
    const int trials = setting ? std::atoi(setting) : 20;
    ASSERT_GT(trials, 0);
    Engine::Testing::TempFolder folder;
    const fs::path store = folder.Path() / Engine::SqlitePreferenceStore::FileName;
    // Fixed, so a failing run can be told apart from bad luck by running it again.
    std::mt19937 random(20240611);
    // A win takes well under a millisecond here; the kill lands anywhere in the next dozen.
    std::uniform_int_distribution<int> delay(0, 12000);

    int32_t lastLevel = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("kill " + std::to_string(trial + 1));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            WinForEver(folder.Path(), ready[1]);
        }
        close(ready[1]);
        char go = 0;
        const bool started = read(ready[0], &go, 1) == 1;
        close(ready[0]);
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the winner stopped by itself";

        if (fs::exists(store)) {
            ASSERT_EQ(IntegrityOf(store), "ok");
        }
        Engine::LogCapture capture;
        auto preferences = Engine::SqlitePreferenceStore::Open(folder.Path());
        ASSERT_NE(dynamic_cast<Engine::SqlitePreferenceStore*>(preferences.get()), nullptr);
        const int32_t level = preferences->GetInt("CurrentLevel", 0);
        const int32_t best = preferences->GetInt("MaxLevel", 0);
        EXPECT_LE(level, best) << "the level was committed without its best level";
        EXPECT_GT(level, lastLevel) << "a committed win was lost";
        EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 0u);
        EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 0u);
        EXPECT_FALSE(AnythingSetAside(folder.Path()));
        lastLevel = std::max(lastLevel, level);
    }
    std::cout << trials << " kills, level " << lastLevel << " reached\n";
}

#endif

} // namespace
} // namespace Tandrel
