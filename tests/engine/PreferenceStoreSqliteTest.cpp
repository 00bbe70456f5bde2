/*
 * Tests the preference store that keeps its rows in an SQLite file, and what its Open does when
 * that file is missing, damaged, locked or not writable. A test works in its own scratch
 * directory: it prepares files there, calls Open, then judges the result by the type returned, the
 * captured log, the names and bytes left on disk, and a second raw SQLite connection. Damaged
 * content is expected to be moved aside and replaced by a fresh file. A path that cannot be used
 * at the moment is expected to stay as it is, while the game runs on a store in memory. Stores are
 * often closed by a block or a reset before the next step, because file bytes and reopened values
 * are only meaningful after that.
 */
#include "engine/SqlitePreferenceStore.h"

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/PreferenceTestSupport.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// Emscripten is left out although it can look like Unix, since it has no working fork; the
// read-only test skips itself where this is not defined.
#define TANDREL_PREFERENCES_CAN_FORK 1
#endif

namespace {

namespace fs = std::filesystem;
using Engine::IPreferenceStore;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::MemoryPreferenceStore;
using Engine::SqlitePreferenceStore;
using Engine::Testing::ListNames;
using Engine::Testing::RawDatabase;
using Engine::Testing::ReadBytes;
using Engine::Testing::ScratchDirectory;
using Engine::Testing::WriteBytes;

const std::string StoreName(SqlitePreferenceStore::FileName);
// The live store's name is shorter than this prefix, so neither it nor its own companions are ever
// counted as set aside.
const std::string AsidePrefix = StoreName + ".corrupt-";

// Open hands back the interface, so the dynamic type is what tells a store on disk from the
// fallback in memory.
bool IsOnDisk(IPreferenceStore& store) { return dynamic_cast<SqlitePreferenceStore*>(&store) != nullptr; }
bool IsInMemory(IPreferenceStore& store) { return dynamic_cast<MemoryPreferenceStore*>(&store) != nullptr; }

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test has to come first: with a tail longer than the text the unsigned subtraction
    // would wrap and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The set-aside main files in a directory, without their companions.
std::vector<std::string> AsideFiles(const fs::path& directory)
{
    std::vector<std::string> found;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. Companions of a set-aside file carry the same prefix and are dropped by their endings.
    for (const auto& name : ListNames(directory))
        if (name.rfind(AsidePrefix, 0) == 0 && !EndsWith(name, "-wal") && !EndsWith(name, "-shm")
            && !EndsWith(name, "-journal"))
            found.push_back(name);
    return found;
}

// A store the game wrote and closed: enough rows of long text to span a few dozen pages.
void WriteRealStore(const fs::path& directory, int rows)
{
    // The store closes when this function returns, so callers may then read or damage the file
    // directly. A failed assertion here leaves only this function; the corruption test stops on it
    // through ASSERT_NO_FATAL_FAILURE.
    auto store = SqlitePreferenceStore::Open(directory);
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("level", 12);
    for (int i = 0; i < rows; ++i)
        store->SetString(fmt::format("level.{:04}.replay", i), std::string(300, static_cast<char>('a' + i % 26)));
}

uint32_t BigEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    // Bytes 0x10 0x00 give 0x10 and then 0x1000, which is 4096. The cast to unsigned char keeps a
    // byte of 0x80 or more from being sign-extended over the higher bits. Widths above 4 would
    // overflow the result, and reading past the end throws from at().
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

std::size_t PageSize(const std::string& bytes)
{
    // The database header holds the page size in two bytes at offset 16. 65536 does not fit in
    // them, so SQLite writes 1 for it.
    const uint32_t size = BigEndian(bytes, 16, 2);
    return size == 1 ? 65536 : size;
}

// Stamps one page's first bytes with 0xff: for a b-tree page that is its type and cell count.
void DamagePage(const fs::path& path, uint32_t pageNumber)
{
    std::string bytes = ReadBytes(path);
    // SQLite counts pages from 1, so with 4096-byte pages page 3 starts at 8192. Page 1 begins
    // with the 100-byte database header, which is skipped so that the damage hits the b-tree
    // header behind it and the file still looks like SQLite.
    const std::size_t start = (pageNumber - 1) * PageSize(bytes) + (pageNumber == 1 ? 100 : 0);
    ASSERT_LT(start + 8, bytes.size());
    for (std::size_t i = 0; i < 8; ++i)
        bytes[start + i] = '\xff';
    WriteBytes(path, bytes);
}

// One way to spoil a store. Make gets an empty directory and must close whatever it opened before
// it returns, because the test reads the file's bytes right afterwards. Name becomes part of the
// test's name, so it is limited to characters GoogleTest accepts there.
struct CorruptionCase {
    const char* Name;
    // Leaves a store file in the directory that must not be trusted.
    std::function<void(const fs::path& directory)> Make;
};

const CorruptionCase CorruptionCases[] = {
    {"GarbageFile",
     [](const fs::path& directory) {
         std::string text;
         // The sentence is 52 characters long, so the loop stops after 158 rounds with 8216 bytes,
         // more than a database header could take up.
         while (text.size() < 8192)
             text += "this is the player's shopping list, not a database. ";
         WriteBytes(directory / StoreName, text);
     }},
    {"ShortGarbageFile", [](const fs::path& directory) { WriteBytes(directory / StoreName, "tandrel"); }},
    {"TruncatedStore",
     [](const fs::path& directory) {
         WriteRealStore(directory, 200);
         const fs::path path = directory / StoreName;
         // Half of a whole number of pages plus 123 bytes never falls on a page boundary, so the
         // file loses its later pages and also ends inside one.
         fs::resize_file(path, fs::file_size(path) / 2 + 123);
     }},
    {"DamagedMiddlePage",
     [](const fs::path& directory) {
         WriteRealStore(directory, 200);
         const fs::path path = directory / StoreName;
         const std::string bytes = ReadBytes(path);
         const auto pages = static_cast<uint32_t>(bytes.size() / PageSize(bytes));
         // Enough pages to keep the damage away from page 1: with 8 pages, page 5 is hit.
         ASSERT_GE(pages, 8u);
         DamagePage(path, pages / 2 + 1);
     }},
    // Free pages are never read by a lookup or a scan of the table, only by a full check.
    {"DamagedFreePage",
     [](const fs::path& directory) {
         {
             // The writing store is already closed when this one opens. The block then closes the
             // second store too, which brings its deletions from the write-ahead log into the main
             // file before the header is read below.
             WriteRealStore(directory, 200);
             auto store = SqlitePreferenceStore::Open(directory);
             for (int i = 0; i < 150; ++i)
                 store->DeleteKey(fmt::format("level.{:04}.replay", i));
         }
         const fs::path path = directory / StoreName;
         // Offset 32 of the header holds the number of the first free-list trunk page, or 0 when
         // no page is free.
         const uint32_t firstTrunk = BigEndian(ReadBytes(path), 32, 4);
         ASSERT_NE(firstTrunk, 0u) << "deleting rows should have freed pages";
         DamagePage(path, firstTrunk);
     }},
    {"ForeignDatabase",
     [](const fs::path& directory) {
         // A sound SQLite file, but with somebody else's table, so an integrity check alone would
         // accept it.
         RawDatabase db(directory / StoreName, RawDatabase::Mode::Create);
         ASSERT_EQ(db.Execute("CREATE TABLE scores (id INTEGER PRIMARY KEY, points INTEGER);"
                              "INSERT INTO scores (points) VALUES (10);"),
                   SQLITE_OK);
     }},
    {"ChangedColumns",
     [](const fs::path& directory) {
         // The table has the expected name but an extra owner column, so finding a table called
         // preferences is not enough to accept the file.
         RawDatabase db(directory / StoreName, RawDatabase::Mode::Create);
         ASSERT_EQ(db.Execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value, owner TEXT);"
                              "PRAGMA user_version = 1;"),
                   SQLITE_OK);
     }},
    {"UnknownLayoutVersion",
     [](const fs::path& directory) {
         // Rows and columns are the store's own here; the version number is the only thing
         // changed.
         WriteRealStore(directory, 1);
         RawDatabase db(directory / StoreName);
         ASSERT_EQ(db.Execute("PRAGMA user_version = 7"), SQLITE_OK);
     }},
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const CorruptionCase& damage, std::ostream* out) { *out << damage.Name; }

// GoogleTest builds a new fixture for each test, so no test sees another's files. Stores and
// connections are locals of the test body and are closed before the directory member is destroyed.
class SqlitePreferenceStoreTest : public testing::Test {
protected:
    const fs::path& Directory() const { return _directory.Path(); }
    fs::path StorePath() const { return _directory.Path() / StoreName; }

private:
    ScratchDirectory _directory;
};

TEST_F(SqlitePreferenceStoreTest, CreatesTheDataDirectoryAndTheStoreFile)
{
    // Neither of the two levels exists yet, so creating just the last one would fail.
    const fs::path nested = Directory() / "data" / "profile";
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(nested);
    EXPECT_TRUE(IsOnDisk(*store));
    EXPECT_TRUE(fs::is_regular_file(nested / StoreName));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

TEST_F(SqlitePreferenceStoreTest, EveryWriteIsCommittedWhenTheCallReturns)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    // Another connection sees only committed data, so each check below fails if a write
    // were left in an open transaction or a buffer waiting for a flush.
    RawDatabase other(StorePath());
    EXPECT_EQ(other.QueryText("PRAGMA journal_mode"), "wal");

    store->SetInt("score", 10);
    auto row = other.Find("score");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Type, "integer");
    EXPECT_EQ(row->Text, "10");

    // Both writes read back as "10", so only the column type shows that the string replaced the
    // integer.
    store->SetString("score", "10");
    row = other.Find("score");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Type, "text");
    EXPECT_EQ(row->Text, "10");

    store->SetString("name", "Ada");
    row = other.Find("name");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text, "Ada");

    store->DeleteKey("name");
    EXPECT_FALSE(other.Find("name"));
    EXPECT_TRUE(other.Find("score"));
}

class SqlitePreferenceCorruptionTest : public SqlitePreferenceStoreTest,
                                       public testing::WithParamInterface<CorruptionCase> {};

TEST_P(SqlitePreferenceCorruptionTest, UnreadableStoreIsSetAsideAndAFreshOneStarted)
{
    // An assertion failing inside Make returns from Make alone; this wrapper ends the test as
    // well, so it never runs on a half-prepared file.
    ASSERT_NO_FATAL_FAILURE(GetParam().Make(Directory()));
    // Has to be read before Open, which moves the file away from this path.
    const std::string original = ReadBytes(StorePath());
    ASSERT_FALSE(original.empty());

    {
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(Directory());
        ASSERT_TRUE(IsOnDisk(*store)) << "a fresh store belongs where the damaged one was";
        // Several cases start from a store with level 12, so anything but the default would mean
        // that old rows came through.
        EXPECT_FALSE(store->HasKey("level"));
        EXPECT_EQ(store->GetInt("level", -1), -1);

        const auto aside = AsideFiles(Directory());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(Directory() / aside[0]), original) << "the set-aside file must be the file as found";
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, StorePath().string()));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, (Directory() / aside[0]).string()));

        // Written to the fresh store so that the second Open can prove it was saved, and that a
        // replaced store opens without another warning or another set-aside file.
        store->SetInt("level", 3);
    }

    LogCapture capture;
    auto reopened = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*reopened));
    EXPECT_EQ(reopened->GetInt("level", -1), 3);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(AsideFiles(Directory()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damage, SqlitePreferenceCorruptionTest, testing::ValuesIn(CorruptionCases),
                         [](const testing::TestParamInfo<CorruptionCase>& param) { return param.param.Name; });

TEST_F(SqlitePreferenceStoreTest, CompanionFilesTravelWithTheSetAsideStore)
{
    const char* suffixes[] = {"", "-wal", "-shm", "-journal"};
    // Each file's text ends in its own suffix, so a companion moved under the wrong name would
    // show.
    for (const char* suffix : suffixes)
        WriteBytes(Directory() / (StoreName + suffix), std::string("not a database, part ") + suffix);

    {
        auto store = SqlitePreferenceStore::Open(Directory());
        ASSERT_TRUE(IsOnDisk(*store));
        store->SetInt("level", 2);
    }

    const auto aside = AsideFiles(Directory());
    ASSERT_EQ(aside.size(), 1u);
    for (const char* suffix : suffixes) {
        EXPECT_EQ(ReadBytes(Directory() / (aside[0] + suffix)), std::string("not a database, part ") + suffix);
        // The main name is left out because the fresh store now lives there. That store is closed,
        // so SQLite has removed its own companions and any still present would be an old one.
        if (*suffix) {
            EXPECT_FALSE(fs::exists(Directory() / (StoreName + suffix))) << "a stale " << suffix << " stayed behind";
        }
    }
    EXPECT_EQ(SqlitePreferenceStore::Open(Directory())->GetInt("level", -1), 2);
}

TEST_F(SqlitePreferenceStoreTest, SetAsideNeverOverwritesAnEarlierOne)
{
    // Earlier set-aside files under the names of this second and the next two, so the store
    // has to count past them.
    std::vector<fs::path> earlier;
    // Taken before Open, so the three names still collide if Open runs up to two seconds later.
    // They are built in UTC and to the second, as the store's own names must be for the collision
    // to happen.
    const std::time_t now = std::time(nullptr);
    for (int ahead = 0; ahead < 3; ++ahead) {
        earlier.push_back(Directory() / fmt::format("{}{:%Y%m%d-%H%M%S}", AsidePrefix, fmt::gmtime(now + ahead)));
        WriteBytes(earlier.back(), "earlier progress");
    }
    WriteBytes(StorePath(), "garbage of today");

    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    for (const auto& path : earlier)
        EXPECT_EQ(ReadBytes(path), "earlier progress") << path;
    const auto aside = AsideFiles(Directory());
    // Three earlier files and the new one. The name picked for the new one is not known here, so
    // it is recognised by its content.
    ASSERT_EQ(aside.size(), 4u);
    int todays = 0;
    for (const auto& name : aside)
        todays += ReadBytes(Directory() / name) == "garbage of today" ? 1 : 0;
    EXPECT_EQ(todays, 1);
}

TEST_F(SqlitePreferenceStoreTest, DataDirectoryThatIsAFileRunsOnDefaultsInMemory)
{
    const fs::path notADirectory = Directory() / "data";
    WriteBytes(notADirectory, "someone else's file");

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(notADirectory);
    EXPECT_TRUE(IsInMemory(*store));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, notADirectory.string()));
    store->SetInt("level", 6);
    EXPECT_EQ(store->GetInt("level", -1), 6);
    EXPECT_EQ(ReadBytes(notADirectory), "someone else's file");
    // Nothing was moved aside or created next to the file that stands in the way.
    EXPECT_EQ(ListNames(Directory()), std::vector<std::string>{"data"});
}

TEST_F(SqlitePreferenceStoreTest, StoreThatCannotBeOpenedIsLeftAlone)
{
    // A directory where the file should be: SQLite cannot open it, and it is nothing to move.
    fs::create_directory(StorePath());
    // Shows that the directory's content survives, not just its name.
    WriteBytes(StorePath() / "keep.txt", "keep");

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(Directory());
    EXPECT_TRUE(IsInMemory(*store));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, StorePath().string()));
    EXPECT_EQ(ListNames(Directory()), std::vector<std::string>{StoreName});
    EXPECT_EQ(ReadBytes(StorePath() / "keep.txt"), "keep");
}

TEST_F(SqlitePreferenceStoreTest, LockedStoreIsLeftAloneAndRunsOnDefaults)
{
    {
        auto store = SqlitePreferenceStore::Open(Directory());
        store->SetInt("level", 4);
    }
    // Another process holding an exclusive lock on a rollback-journal file keeps out readers.
    RawDatabase other(StorePath());
    // Leaving WAL mode needs the file to itself, hence the block that closes the store first. In
    // WAL mode readers would get past the exclusive transaction and the store would open normally.
    ASSERT_EQ(other.Execute("PRAGMA journal_mode=DELETE"), SQLITE_OK);
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), SQLITE_OK);
    const std::string before = ReadBytes(StorePath());

    {
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(Directory());
        EXPECT_TRUE(IsInMemory(*store));
        EXPECT_EQ(store->GetInt("level", -1), -1);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "locked"));
        EXPECT_TRUE(AsideFiles(Directory()).empty());
        EXPECT_EQ(ReadBytes(StorePath()), before);
    }

    // With the lock gone the same file opens with its old value, so a passing obstacle has cost
    // the player nothing.
    ASSERT_EQ(other.Execute("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(SqlitePreferenceStore::Open(Directory())->GetInt("level", -1), 4);
}

// Returns 0 when a read-only store ran on memory defaults; otherwise a bit per broken rule.
int CheckReadOnlyStoreRunsOnDefaults(const fs::path& directory)
{
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(directory);
    // The result is a bit mask because this may run in a forked child, whose failed expectations
    // would not reach the parent's test result. The sum stays within 15 and fits an exit status:
    // 9, for example, means no memory store and no warning.
    int broken = 0;
    if (!IsInMemory(*store))
        broken |= 1;
    if (store->GetInt("level", -1) != -1)
        broken |= 2;
    store->SetInt("level", 9);
    if (store->GetInt("level", -1) != 9)
        broken |= 4;
    if (!capture.Contains(LogLevel::Warning, "read-only"))
        broken |= 8;
    return broken;
}

TEST_F(SqlitePreferenceStoreTest, ReadOnlyStoreIsLeftAloneAndRunsOnDefaults)
{
#ifndef TANDREL_PREFERENCES_CAN_FORK
    GTEST_SKIP() << "needs a POSIX process to drop privileges in";
#else
    {
        auto store = SqlitePreferenceStore::Open(Directory());
        store->SetInt("level", 4);
    }
    // Write permission goes from the file for everyone and from the directory for all but its
    // owner. Read and search permission stay, so the unprivileged child can still reach the file
    // and must fail on writing, not on finding it.
    fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Directory(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                     | fs::perms::others_read | fs::perms::others_exec);
    const std::string before = ReadBytes(StorePath());

    int broken = 0;
    if (geteuid() != 0) {
        broken = CheckReadOnlyStoreRunsOnDefaults(Directory());
    } else {
        // Root writes through any permission bits, so the check runs in a child that has
        // become an unprivileged user (65534, "nobody") for whom the file really is read-only.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. 77 lies above any mask the check can return, so the parent can tell
            // "could not drop privileges" from a broken rule.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(77);
            // _exit ends the child without running exit handlers or flushing buffers copied from
            // the parent, and keeps it from carrying on with the remaining tests.
            _exit(CheckReadOnlyStoreRunsOnDefaults(Directory()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read, so that fails here instead of
        // being taken for a mask.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "running as root and cannot drop privileges, so no file is read-only";
        broken = WEXITSTATUS(status);
    }
    EXPECT_EQ(broken & 1, 0) << "did not fall back to an in-memory store";
    EXPECT_EQ(broken & 2, 0) << "did not start from defaults";
    EXPECT_EQ(broken & 4, 0) << "the fallback store did not keep a write";
    EXPECT_EQ(broken & 8, 0) << "no warning naming the read-only file";
    EXPECT_EQ(ReadBytes(StorePath()), before);
    EXPECT_TRUE(AsideFiles(Directory()).empty());
#endif
}

TEST_F(SqlitePreferenceStoreTest, RefusedWriteIsKeptForTheRunAndSavedWithTheNextOne)
{
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("level", 1);
    store->SetInt("bonus", 1);

    {
        // Another process holding the write lock makes the writes fail as a full disk would.
        RawDatabase other(StorePath());
        // Takes the write lock at once, while readers may go on in WAL mode.
        ASSERT_EQ(other.Execute("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_NO_THROW(store->SetInt("level", 2));
        EXPECT_NO_THROW(store->DeleteKey("bonus"));
        // The store answers with the refused changes, the deletion included, though the file still
        // has the old rows.
        EXPECT_EQ(store->GetInt("level", -1), 2);
        EXPECT_FALSE(store->HasKey("bonus"));
        EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"level\""));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"bonus\""));
        ASSERT_EQ(other.Execute("ROLLBACK"), SQLITE_OK);
        // Checked before the next write, since that one is expected to bring the pending changes
        // along.
        EXPECT_EQ(other.Find("level")->Text, "1") << "the refused write reached the file";
    }

    // The lock is free again, so this write should also carry level 2 and the deletion of bonus to
    // disk, without a new error.
    store->SetInt("coins", 30);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
    // Closed first, so the values below come from the file and not from what this store remembers.
    store.reset();

    auto reopened = SqlitePreferenceStore::Open(Directory());
    EXPECT_EQ(reopened->GetInt("level", -1), 2);
    EXPECT_FALSE(reopened->HasKey("bonus"));
    EXPECT_EQ(reopened->GetInt("coins", -1), 30);
}

TEST_F(SqlitePreferenceStoreTest, StoredIntegerOutsideInt32ReadsAsTheDefault)
{
    {
        auto store = SqlitePreferenceStore::Open(Directory());
        store->SetInt("coins", 5);
    }
    {
        RawDatabase other(StorePath());
        // 4294967301 is 2^32 + 5. Cut down to 32 bits it would read as 5, the very value stored
        // before, so only a real range check yields the default.
        ASSERT_EQ(other.Execute("UPDATE preferences SET value = 4294967301 WHERE key = 'coins'"), SQLITE_OK);
    }

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    // The key counts as absent altogether, so HasKey and GetInt agree with each other.
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"coins\""));
}

} // namespace
