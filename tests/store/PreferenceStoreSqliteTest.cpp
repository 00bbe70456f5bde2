#include "store/SqlitePreferenceStore.h"

#include "store/PreferenceTestSupport.h"

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#define TANDREL_PREFERENCES_POSIX 1
#endif

namespace {

namespace fs = std::filesystem;
using Engine::IPreferenceStore;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::MemoryPreferenceStore;
using Engine::SqlitePreferenceStore;
using Engine::Testing::FaultyDisk;
using Engine::Testing::ListNames;
using Engine::Testing::RawDatabase;
using Engine::Testing::ReadBytes;
using Engine::Testing::ScratchDirectory;
using Engine::Testing::StoreCopy;
using Engine::Testing::WriteBytes;
using Value = MemoryPreferenceStore::Value;

const std::string StoreName(SqlitePreferenceStore::FileName);
const std::string AsidePrefix = StoreName + ".corrupt-";

bool IsOnDisk(IPreferenceStore& store) { return dynamic_cast<SqlitePreferenceStore*>(&store) != nullptr; }
bool IsInMemory(IPreferenceStore& store) { return dynamic_cast<MemoryPreferenceStore*>(&store) != nullptr; }

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The set-aside main files in a directory, without their companions.
std::vector<std::string> AsideFiles(const fs::path& directory)
{
    std::vector<std::string> found;
    for (const auto& name : ListNames(directory))
        if (name.rfind(AsidePrefix, 0) == 0 && !EndsWith(name, "-wal") && !EndsWith(name, "-shm") &&
            !EndsWith(name, "-journal"))
            found.push_back(name);
    return found;
}

uint32_t BigEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

std::size_t PageSize(const std::string& bytes)
{
    const uint32_t size = BigEndian(bytes, 16, 2);
    return size == 1 ? 65536 : size;
}

// Stamps one page's first bytes with 0xff: for a b-tree page that is its type and cell count.
void DamagePage(const fs::path& path, uint32_t pageNumber)
{
    std::string bytes = ReadBytes(path);
    const std::size_t start = (pageNumber - 1) * PageSize(bytes) + (pageNumber == 1 ? 100 : 0);
    ASSERT_LT(start + 8, bytes.size());
    for (std::size_t i = 0; i < 8; ++i)
        bytes[start + i] = '\xff';
    WriteBytes(path, bytes);
}

class SqlitePreferenceStoreTest : public testing::Test {
protected:
    const fs::path& Directory() const { return _directory.Path(); }
    fs::path StorePath() const { return _directory.Path() / StoreName; }

private:
    ScratchDirectory _directory;
};

#ifdef TANDREL_PREFERENCES_POSIX

// --- The store cases -------------------------------------------------------------------------
//
// Each case leaves a store, or something in its place, in the data directory, opens it as the
// game does and reads the player's progress back. It says what the run goes on with, what
// became of the file, and what the one warning says.

// What the game wrote before each case, in this order. A b-tree page fills from its end, so
// the row written first sits in the last bytes of a small store's last page.
const char* const FirstWrittenKey = "FirstWritten";
const std::string FirstWrittenText(24, 'f');

using Reads = std::map<std::string, std::optional<Value>>;

Reads Saved()
{
    return {{FirstWrittenKey, Value(FirstWrittenText)},
            {"CurrentLevel", Value(7)},
            {"MaxLevel", Value(7)},
            {"Players", Value(std::string("0;2;"))}};
}

Reads Without(Reads reads, const std::string& key)
{
    reads[key] = std::nullopt;
    return reads;
}

Reads Nothing()
{
    Reads reads = Saved();
    for (auto& [key, value] : reads)
        value = std::nullopt;
    return reads;
}

// The game's progress, written and closed as the game does; `replays` adds long rows that
// spread the table over some dozens of pages.
void WriteStore(const fs::path& directory, int replays = 0)
{
    auto store = SqlitePreferenceStore::Open(directory);
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetString(FirstWrittenKey, FirstWrittenText);
    store->SetInt("CurrentLevel", 7);
    store->SetInt("MaxLevel", 7);
    store->SetString("Players", "0;2;");
    for (int i = 0; i < replays; ++i)
        store->SetString(fmt::format("level.{:04}.replay", i), std::string(300, static_cast<char>('a' + i % 26)));
}

std::optional<Value> ReadBack(IPreferenceStore& store, const std::string& key)
{
    if (!store.HasKey(key))
        return std::nullopt;
    // Two different defaults tell a stored string from a stored int.
    if (store.GetString(key, "a") == store.GetString(key, "b"))
        return Value(store.GetString(key, ""));
    return Value(store.GetInt(key, 0));
}

std::string Describe(const std::optional<Value>& value)
{
    if (!value)
        return "absent";
    if (const auto* number = std::get_if<int32_t>(&*value))
        return fmt::format("int {}", *number);
    return fmt::format("text \"{}\"", std::get<std::string>(*value));
}

struct Observation {
    bool OnDisk = false;
    std::map<std::string, std::string> Values;
    std::vector<std::string> Warnings;
    std::vector<std::string> Errors;
};

Observation Observe(const fs::path& directory)
{
    LogCapture capture;
    Observation seen;
    {
        auto store = SqlitePreferenceStore::Open(directory);
        seen.OnDisk = IsOnDisk(*store);
        EXPECT_TRUE(seen.OnDisk || IsInMemory(*store));
        for (const auto& [key, expected] : Saved())
            seen.Values[key] = Describe(ReadBack(*store, key));
    }
    for (const auto& line : capture.Lines()) {
        if (line.Level == LogLevel::Warning)
            seen.Warnings.push_back(line.Text);
        else if (line.Level != LogLevel::Info)
            seen.Errors.push_back(line.Text);
    }
    return seen;
}

// Lines of "<field> <text>", for an observation made in another process.
std::string Serialise(const Observation& seen)
{
    std::string text = fmt::format("disk {}\n", seen.OnDisk ? 1 : 0);
    auto line = [&](const char* field, std::string value) {
        for (char& c : value)
            c = c == '\n' ? ' ' : c;
        text += fmt::format("{} {}\n", field, value);
    };
    for (const auto& [key, value] : seen.Values)
        line("value", key + "=" + value);
    for (const auto& warning : seen.Warnings)
        line("warning", warning);
    for (const auto& error : seen.Errors)
        line("error", error);
    return text;
}

Observation Parse(const std::string& text)
{
    Observation seen;
    std::istringstream in(text);
    std::string field;
    while (in >> field) {
        in.get();
        std::string value;
        std::getline(in, value);
        if (field == "disk")
            seen.OnDisk = value == "1";
        else if (field == "value")
            seen.Values[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
        else if (field == "warning")
            seen.Warnings.push_back(value);
        else
            seen.Errors.push_back(value);
    }
    return seen;
}

// Root writes through any permission bits, so a case about them opens the store in a child
// that has become an unprivileged user (65534, "nobody"). Gives the files to that user.
void GiveAway(const fs::path& path)
{
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    }
}

// The kind and content of what is at a path, to tell whether anything touched it.
std::string Snapshot(const fs::path& path)
{
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path, error).string();
    if (fs::is_regular_file(status))
        return "file " + ReadBytes(path);
    if (fs::is_directory(status)) {
        std::string names = "folder";
        for (const auto& name : ListNames(path))
            names += " " + name;
        return names;
    }
    return fs::exists(status) ? "other" : "nothing";
}

enum class Runs { OnDisk, InMemory };
enum class File { Kept, SetAside };

struct Scene {
    fs::path Directory;
    fs::path Store;
    FaultyDisk& Disk;
    // Another connection that holds the file while the game opens it.
    std::unique_ptr<RawDatabase> Other;
};

struct StoreCase {
    const char* Name;
    std::function<void(Scene&)> Make;
    Runs Expect;
    File Disposition;
    Reads Values;
    // Fragments of the one warning; none when the open must be silent.
    std::vector<std::string> Warning;
    bool Unprivileged = false;
    // Reads the faulty disk must have failed, so a fault case cannot pass without its fault;
    // -1 for any number but none.
    int FailedReads = 0;
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.Name; }

const StoreCase StoreCases[] = {
    {"Intact", [](Scene& s) { WriteStore(s.Directory); }, Runs::OnDisk, File::Kept, Saved(), {}},

    // Only a regular file is opened: reading a pipe would wait for ever.
    {"PipeAtThePath",
     [](Scene& s) { ASSERT_EQ(mkfifo(s.Store.c_str(), 0644), 0); },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"not a regular file but a pipe"}},
    {"LinkToAPipe",
     [](Scene& s) {
         ASSERT_EQ(mkfifo((s.Directory / "elsewhere").c_str(), 0644), 0);
         fs::create_symlink(s.Directory / "elsewhere", s.Store);
     },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"not a regular file but a pipe"}},
    // A link to a store: read, never written through (where it leads the store does not own).
    {"LinkToAStore",
     [](Scene& s) {
         const fs::path real = s.Directory / "real";
         fs::create_directory(real);
         WriteStore(real);
         fs::create_symlink(real / StoreName, s.Store);
     },
     Runs::InMemory,
     File::Kept,
     Saved(),
     {"is a symbolic link", "read", "kept for this run only"}},
    {"LinkToNothing",
     [](Scene& s) { fs::create_symlink(s.Directory / "gone", s.Store); },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"not a regular file but a link to nothing"}},
    {"FolderAtThePath",
     [](Scene& s) {
         fs::create_directory(s.Store);
         WriteBytes(s.Store / "keep.txt", "keep");
     },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"not a regular file but a folder"}},

    // An I/O error is the device's, not the file's: the open is tried again.
    {"ReadErrorOnTheHeader",
     [](Scene& s) {
         WriteStore(s.Directory);
         s.Disk.FailReads(0, 1);
     },
     Runs::OnDisk,
     File::Kept,
     Saved(),
     {"read whole on try 2"},
     false,
     1},
    {"ReadErrorWhileChecking",
     [](Scene& s) {
         WriteStore(s.Directory);
         // Page 2, which only the integrity check reads before the rows are loaded.
         s.Disk.FailReads(512, 1);
     },
     Runs::OnDisk,
     File::Kept,
     Saved(),
     {"read whole on try 2", "error code=266"},
     false,
     1},
    {"EveryReadFails",
     [](Scene& s) {
         WriteStore(s.Directory);
         s.Disk.FailReads(0, -1);
     },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"cannot use", "disk I/O error", "left as it is"},
     false,
     -1},

    // A full disk refuses writes, not reads, and opening the store writes nothing: the run
    // goes on on the file, whose writes are kept for the run and saved once there is room.
    {"FullDisk",
     [](Scene& s) {
         WriteStore(s.Directory);
         s.Disk.Fill();
     },
     Runs::OnDisk,
     File::Kept,
     Saved(),
     {}},
    // Readable but not writable: the run goes on in memory from what the file holds.
    {"FolderAtTheWal",
     [](Scene& s) {
         WriteStore(s.Directory);
         fs::create_directory(s.Directory / (StoreName + "-wal"));
     },
     Runs::InMemory,
     File::Kept,
     Saved(),
     {"-wal is not a regular file but a folder", "the 4 value(s) read from it are used"}},
    {"ReadOnlyFile",
     [](Scene& s) {
         WriteStore(s.Directory);
         GiveAway(s.Directory);
         fs::permissions(s.Store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     Runs::InMemory,
     File::Kept,
     Saved(),
     {"the file is read-only", "the 4 value(s) read from it are used"},
     true},
    {"ReadOnlyFolder",
     [](Scene& s) {
         WriteStore(s.Directory);
         GiveAway(s.Store);
         GiveAway(s.Directory);
         fs::permissions(s.Directory, fs::perms::owner_read | fs::perms::owner_exec);
     },
     Runs::InMemory,
     File::Kept,
     Saved(),
     {"cannot save to", "readonly", "the 4 value(s) read from it are used"},
     true},
    // Past another process's lock the file may be half written: nothing is read.
    {"LockedByAnotherProcess",
     [](Scene& s) {
         WriteStore(s.Directory);
         // An exclusive lock on a rollback-journal file keeps out readers.
         s.Other = std::make_unique<RawDatabase>(s.Store);
         ASSERT_EQ(s.Other->Execute("PRAGMA journal_mode=DELETE"), SQLITE_OK);
         ASSERT_EQ(s.Other->Execute("BEGIN EXCLUSIVE"), SQLITE_OK);
     },
     Runs::InMemory,
     File::Kept,
     Nothing(),
     {"locked", "left as it is"}},

    // Damage: the file is set aside and a new store starts with what still reads whole.
    {"CutByOneByte",
     [](Scene& s) {
         WriteStore(s.Directory);
         fs::resize_file(s.Store, fs::file_size(s.Store) - 1);
     },
     Runs::OnDisk,
     File::SetAside,
     Without(Saved(), FirstWrittenKey),
     {"header says 2 pages of 512 bytes", "kept the 3 value(s) that read whole"}},
    {"CutByThirteenBytes",
     [](Scene& s) {
         WriteStore(s.Directory);
         fs::resize_file(s.Store, fs::file_size(s.Store) - 13);
     },
     Runs::OnDisk,
     File::SetAside,
     Without(Saved(), FirstWrittenKey),
     {"header says 2 pages of 512 bytes", "kept the 3 value(s) that read whole"}},
    // The rows are reached through the table's inner pages; here those come late in the file
    // and are lost with its second half, and with them every row.
    {"CutToHalf",
     [](Scene& s) {
         WriteStore(s.Directory, 200);
         fs::resize_file(s.Store, fs::file_size(s.Store) / 2 + 123);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"header says 224 pages of 512 bytes", "nothing in it could be read"}},
    // The last two and a half pages go: rows on the leaves before them still read.
    {"LastPagesCut",
     [](Scene& s) {
         WriteStore(s.Directory, 200);
         fs::resize_file(s.Store, fs::file_size(s.Store) - 3 * 512 + 123);
     },
     Runs::OnDisk,
     File::SetAside,
     Saved(),
     {"header says 224 pages of 512 bytes", "that read whole"}},
    {"CutInsideTheHeader",
     [](Scene& s) {
         WriteStore(s.Directory);
         fs::resize_file(s.Store, 60);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"shorter than a database header", "nothing in it could be read"}},
    {"DamagedMiddlePage",
     [](Scene& s) {
         WriteStore(s.Directory, 200);
         const std::string bytes = ReadBytes(s.Store);
         const auto pages = static_cast<uint32_t>(bytes.size() / PageSize(bytes));
         ASSERT_GE(pages, 8u);
         DamagePage(s.Store, pages / 2 + 1);
     },
     Runs::OnDisk,
     File::SetAside,
     Saved(),
     {"integrity check failed"}},
    // Free pages are never read by a lookup or a scan of the table, only by a full check.
    {"DamagedFreePage",
     [](Scene& s) {
         {
             WriteStore(s.Directory, 200);
             auto store = SqlitePreferenceStore::Open(s.Directory);
             for (int i = 0; i < 150; ++i)
                 store->DeleteKey(fmt::format("level.{:04}.replay", i));
         }
         const uint32_t firstTrunk = BigEndian(ReadBytes(s.Store), 32, 4);
         ASSERT_NE(firstTrunk, 0u) << "deleting rows should have freed pages";
         DamagePage(s.Store, firstTrunk);
     },
     Runs::OnDisk,
     File::SetAside,
     Saved(),
     {"integrity check failed", "kept the 54 value(s) that read whole"}},
    {"GarbageFile",
     [](Scene& s) {
         std::string text;
         while (text.size() < 8192)
             text += "this is the player's shopping list, not a database. ";
         WriteBytes(s.Store, text);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"file is not a database", "nothing in it could be read"}},
    {"ShortGarbageFile",
     [](Scene& s) { WriteBytes(s.Store, "tandrel"); },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"file is not a database"}},
    // Another program's layout is never guessed at, not even for salvage.
    {"ForeignDatabase",
     [](Scene& s) {
         RawDatabase db(s.Store, RawDatabase::Mode::Create);
         ASSERT_EQ(db.Execute("CREATE TABLE scores (id INTEGER PRIMARY KEY, points INTEGER);"
                              "INSERT INTO scores (points) VALUES (10);"),
                   SQLITE_OK);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"unexpected layout version 0"}},
    {"ChangedColumns",
     [](Scene& s) {
         RawDatabase db(s.Store, RawDatabase::Mode::Create);
         ASSERT_EQ(db.Execute("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value, owner TEXT);"
                              "INSERT INTO preferences VALUES ('CurrentLevel', 7, 'someone');"
                              "PRAGMA user_version = 1;"),
                   SQLITE_OK);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"unexpected columns"}},
    {"UnknownLayoutVersion",
     [](Scene& s) {
         WriteStore(s.Directory);
         RawDatabase db(s.Store);
         ASSERT_EQ(db.Execute("PRAGMA user_version = 7"), SQLITE_OK);
     },
     Runs::OnDisk,
     File::SetAside,
     Nothing(),
     {"unexpected layout version 7"}},
};

class SqlitePreferenceStoreCaseTest : public SqlitePreferenceStoreTest, public testing::WithParamInterface<StoreCase> {
protected:
    // Opens the store where the case says, in a child process for an unprivileged case.
    std::optional<Observation> ObserveAsTheCaseSays(const StoreCase& c)
    {
        if (c.Unprivileged && geteuid() == 0) {
            int channel[2];
            EXPECT_EQ(pipe(channel), 0);
            const pid_t child = fork();
            EXPECT_GE(child, 0);
            if (child == 0) {
                close(channel[0]);
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(77);
                const std::string text = Serialise(Observe(Directory()));
                const bool sent = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
                _exit(sent ? 0 : 1);
            }
            close(channel[1]);
            std::string text;
            char buffer[4096];
            for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<std::size_t>(got));
            close(channel[0]);
            int status = 0;
            EXPECT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
                return std::nullopt;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged open failed";
            return Parse(text);
        }
        return Observe(Directory());
    }

    FaultyDisk Disk;
};

TEST_P(SqlitePreferenceStoreCaseTest, RunsOnWhatTheFileGivesAndSaysWhy)
{
    const StoreCase& c = GetParam();
    Scene scene{Directory(), StorePath(), Disk, nullptr};
    ASSERT_NO_FATAL_FAILURE(c.Make(scene));
    const std::string before = Snapshot(StorePath());

    const std::optional<Observation> seen = ObserveAsTheCaseSays(c);
    if (!seen)
        GTEST_SKIP() << "running as root and cannot drop privileges, so permission bits stop nothing";
    scene.Other.reset();

    EXPECT_EQ(seen->OnDisk, c.Expect == Runs::OnDisk);
    for (const auto& [key, expected] : c.Values)
        EXPECT_EQ(seen->Values.at(key), Describe(expected)) << key;
    EXPECT_TRUE(seen->Errors.empty()) << seen->Errors.front();
    if (c.FailedReads < 0) {
        EXPECT_GT(Disk.FailedReads(), 0);
    } else {
        EXPECT_EQ(Disk.FailedReads(), c.FailedReads);
    }

    std::string warning;
    if (c.Warning.empty()) {
        EXPECT_TRUE(seen->Warnings.empty()) << seen->Warnings.front();
    } else {
        ASSERT_EQ(seen->Warnings.size(), 1u) << "one warning, however many tries";
        warning = seen->Warnings.front();
        EXPECT_NE(warning.find(StorePath().string()), std::string::npos) << warning;
        for (const auto& fragment : c.Warning)
            EXPECT_NE(warning.find(fragment), std::string::npos) << "\"" << fragment << "\" in: " << warning;
    }

    const auto aside = AsideFiles(Directory());
    if (c.Disposition == File::Kept) {
        EXPECT_TRUE(aside.empty());
        EXPECT_EQ(Snapshot(StorePath()), before) << "the file must be left as it was";
        return;
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ("file " + ReadBytes(Directory() / aside[0]), before) << "the set-aside file must be the file as found";
    EXPECT_NE(warning.find((Directory() / aside[0]).string()), std::string::npos) << warning;

    // What was salvaged is in the new file, which opens cleanly.
    Disk.FailReads(0, 0);
    const Observation reopened = Observe(Directory());
    EXPECT_TRUE(reopened.OnDisk);
    EXPECT_EQ(reopened.Values, seen->Values);
    EXPECT_TRUE(reopened.Warnings.empty()) << reopened.Warnings.front();
    EXPECT_EQ(AsideFiles(Directory()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, SqlitePreferenceStoreCaseTest, testing::ValuesIn(StoreCases),
                         [](const testing::TestParamInfo<StoreCase>& param) { return param.param.Name; });

#endif

TEST_F(SqlitePreferenceStoreTest, CreatesTheDataDirectoryAndTheStoreFile)
{
    const fs::path nested = Directory() / "data" / "profile";
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(nested);
    EXPECT_TRUE(IsOnDisk(*store));
    EXPECT_TRUE(fs::is_regular_file(nested / StoreName));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

TEST_F(SqlitePreferenceStoreTest, ANewStoreHasSmallPages)
{
    { auto store = SqlitePreferenceStore::Open(Directory()); }
    RawDatabase db(StorePath());
    EXPECT_EQ(db.QueryText("PRAGMA page_size"), "512");
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
}

// A power cut keeps what was synced. A new store's making is in its own file, not only in its
// log, before its first write: SQLite drops a log whose file is empty, and with it the first
// session's wins. The file alone, as the open left it, is a whole store of the game's layout.
TEST_F(SqlitePreferenceStoreTest, ANewStoresMakingIsInItsOwnFileBeforeItsFirstWrite)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("CurrentLevel", 1); // the first win, in the log
    ScratchDirectory aside;
    std::filesystem::copy_file(StorePath(), aside.Path() / StoreName);
    RawDatabase alone(aside.Path() / StoreName);
    EXPECT_EQ(alone.QueryText("PRAGMA page_size"), "512");
    EXPECT_EQ(alone.QueryText("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "1");
    EXPECT_EQ(alone.QueryText("PRAGMA integrity_check"), "ok");
    // With its log beside it, the next start finds the win.
    StoreCopy copy(StorePath());
    ASSERT_TRUE(copy.Find("CurrentLevel").has_value());
    EXPECT_EQ(copy.Find("CurrentLevel")->Text, "1");
}

// A store keeps the page size it was made with (earlier builds made 4 KiB pages): it is read,
// written and read again, and never rebuilt or set aside for it.
TEST_F(SqlitePreferenceStoreTest, AStoreOfAnyPageSizeIsReadAndWrittenAsItIs)
{
    for (const char* pageSize : {"512", "1024", "4096", "65536"}) {
        SCOPED_TRACE(pageSize);
        fs::remove_all(Directory());
        fs::create_directories(Directory());
        {
            RawDatabase db(StorePath(), RawDatabase::Mode::Create);
            ASSERT_EQ(db.Execute(fmt::format("PRAGMA page_size = {};"
                                             "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL,"
                                             " value NOT NULL CHECK (typeof(value) IN ('integer', 'text')))"
                                             " WITHOUT ROWID;"
                                             "INSERT INTO preferences VALUES ('MaxLevel', 12), ('Players', '0;2;');"
                                             "PRAGMA user_version = 1;",
                                             pageSize)),
                      SQLITE_OK);
        }
        {
            LogCapture capture;
            auto store = SqlitePreferenceStore::Open(Directory());
            ASSERT_TRUE(IsOnDisk(*store));
            EXPECT_EQ(store->GetInt("MaxLevel", 0), 12);
            EXPECT_EQ(store->GetString("Players", ""), "0;2;");
            store->SetInt("CurrentLevel", 12);
            store->SetString("Players", "0;2;5;");
            EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
            EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
        }
        EXPECT_TRUE(AsideFiles(Directory()).empty());
        RawDatabase db(StorePath());
        EXPECT_EQ(db.QueryText("PRAGMA page_size"), pageSize);
        EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
        auto row = db.Find("CurrentLevel");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Text, "12");
        row = db.Find("Players");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Text, "0;2;5;");
    }
}

TEST_F(SqlitePreferenceStoreTest, EveryWriteIsCommittedWhenTheCallReturns)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    // A copy of the files reads only what was committed, so each check below fails if a
    // write were left in an open transaction or a buffer waiting for a flush.
    EXPECT_EQ(StoreCopy(StorePath()).QueryText("PRAGMA journal_mode"), "wal");

    store->SetInt("score", 10);
    auto row = StoreCopy(StorePath()).Find("score");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Type, "integer");
    EXPECT_EQ(row->Text, "10");

    store->SetString("score", "10");
    row = StoreCopy(StorePath()).Find("score");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Type, "text");
    EXPECT_EQ(row->Text, "10");

    store->SetString("name", "Ada");
    row = StoreCopy(StorePath()).Find("name");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text, "Ada");

    store->DeleteKey("name");
    StoreCopy after(StorePath());
    EXPECT_FALSE(after.Find("name"));
    EXPECT_TRUE(after.Find("score"));
}

// The game is the file's only user while it runs: no other connection reads it, and no
// shared index lies beside it (a commit takes no locks). Once closed, the file is a plain
// store again, with no companions, that any build opens.
TEST_F(SqlitePreferenceStoreTest, WhileOpenTheStoreHoldsItsFileAlone)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("level", 4);
    {
        RawDatabase other(StorePath());
        EXPECT_EQ(other.Execute("SELECT count(*) FROM preferences"), SQLITE_BUSY);
    }
    EXPECT_FALSE(fs::exists(Directory() / (StoreName + "-shm")));
    store->SetInt("level", 5);

    store.reset();
    EXPECT_EQ(ListNames(Directory()), std::vector<std::string>{StoreName});
    RawDatabase other(StorePath());
    ASSERT_TRUE(other.Find("level"));
    EXPECT_EQ(other.Find("level")->Text, "5");
}

TEST_F(SqlitePreferenceStoreTest, BatchedWritesReachTheFileTogetherWhenTheOutermostBatchEnds)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("bonus", 1);
    {
        IPreferenceStore::Batch outer(*store);
        store->SetInt("level", 5);
        {
            IPreferenceStore::Batch inner(*store);
            store->SetInt("best", 5);
            store->DeleteKey("bonus");
        }
        // Read back at once, but not yet on the file, not even after the inner batch.
        EXPECT_EQ(store->GetInt("best", -1), 5);
        EXPECT_FALSE(store->HasKey("bonus"));
        StoreCopy during(StorePath());
        EXPECT_FALSE(during.Find("level"));
        EXPECT_FALSE(during.Find("best"));
        EXPECT_TRUE(during.Find("bonus"));
    }
    StoreCopy after(StorePath());
    EXPECT_EQ(after.Find("level")->Text, "5");
    EXPECT_EQ(after.Find("best")->Text, "5");
    EXPECT_FALSE(after.Find("bonus"));
}

// Two keys make one statement of their own when both are written with values; a deletion
// takes the general path. Either way the pair reaches the file together, and as written.
TEST_F(SqlitePreferenceStoreTest, ABatchOfTwoKeysReachesTheFileTogether)
{
    struct PairCase {
        const char* Name;
        std::function<void(IPreferenceStore&)> Write;
        std::map<std::string, std::optional<RawDatabase::Row>> Expected;
    };
    const PairCase cases[] = {
        {"TwoInts",
         [](IPreferenceStore& s) {
             s.SetInt("level", 6);
             s.SetInt("best", 9);
         },
         {{"level", RawDatabase::Row{"integer", "6"}}, {"best", RawDatabase::Row{"integer", "9"}}}},
        {"IntAndText",
         [](IPreferenceStore& s) {
             s.SetInt("level", 7);
             s.SetString("best", "12");
         },
         {{"level", RawDatabase::Row{"integer", "7"}}, {"best", RawDatabase::Row{"text", "12"}}}},
        {"WriteAndDelete",
         [](IPreferenceStore& s) {
             s.SetInt("level", 8);
             s.DeleteKey("best");
         },
         {{"level", RawDatabase::Row{"integer", "8"}}, {"best", std::nullopt}}},
    };
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.Name);
        store->SetInt("level", 1);
        store->SetInt("best", 1);
        {
            IPreferenceStore::Batch batch(*store);
            c.Write(*store);
            EXPECT_EQ(StoreCopy(StorePath()).Find("level")->Text, "1") << "written before the batch ended";
        }
        StoreCopy after(StorePath());
        for (const auto& [key, expected] : c.Expected) {
            const auto row = after.Find(key);
            ASSERT_EQ(row.has_value(), expected.has_value()) << key;
            if (expected) {
                EXPECT_EQ(row->Type, expected->Type) << key;
                EXPECT_EQ(row->Text, expected->Text) << key;
            }
        }
    }
}

TEST_F(SqlitePreferenceStoreTest, RefusedBatchIsKeptForTheRunAndSavedWithTheNextWrite)
{
    LogCapture capture;
    FaultyDisk disk;
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    disk.Fill();
    {
        IPreferenceStore::Batch batch(*store);
        store->SetInt("level", 3);
        store->SetInt("best", 3);
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u) << "one commit failed, one line";
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"best\", \"level\""));
    EXPECT_EQ(store->GetInt("level", -1), 3);
    disk.MakeRoom();
    EXPECT_FALSE(StoreCopy(StorePath()).Find("level")) << "the refused batch reached the file";

    store->SetInt("coins", 1);
    store.reset();
    auto reopened = SqlitePreferenceStore::Open(Directory());
    EXPECT_EQ(reopened->GetInt("level", -1), 3);
    EXPECT_EQ(reopened->GetInt("best", -1), 3);
    EXPECT_EQ(reopened->GetInt("coins", -1), 1);
}

TEST_F(SqlitePreferenceStoreTest, CompanionFilesTravelWithTheSetAsideStore)
{
    const char* suffixes[] = {"", "-wal", "-shm", "-journal"};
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
    EXPECT_EQ(ListNames(Directory()), std::vector<std::string>{"data"});
}

TEST_F(SqlitePreferenceStoreTest, RefusedWriteIsKeptForTheRunAndSavedWithTheNextOne)
{
    LogCapture capture;
    FaultyDisk disk;
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("level", 1);
    store->SetInt("bonus", 1);

    disk.Fill();
    EXPECT_NO_THROW(store->SetInt("level", 2));
    EXPECT_NO_THROW(store->DeleteKey("bonus"));
    EXPECT_EQ(store->GetInt("level", -1), 2);
    EXPECT_FALSE(store->HasKey("bonus"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"level\""));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "\"bonus\""));
    disk.MakeRoom();
    EXPECT_EQ(StoreCopy(StorePath()).Find("level")->Text, "1") << "the refused write reached the file";

    store->SetInt("coins", 30);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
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
        ASSERT_EQ(other.Execute("UPDATE preferences SET value = 4294967301 WHERE key = 'coins'"), SQLITE_OK);
    }

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"coins\""));
}

TEST_F(SqlitePreferenceStoreTest, AWriteOfTheValueAlreadyHeldCommitsNothing)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    store->SetInt("level", 3);
    store->SetString("name", "Ada");
    int commits = 0;
    SqlitePreferenceStore::SetCommitListener([&commits] { ++commits; });
    struct Case {
        const char* What;
        void (*Write)(IPreferenceStore& store);
        bool Commits;
    };
    const Case cases[] = {
        {"the same number", [](IPreferenceStore& s) { s.SetInt("level", 3); }, false},
        {"the same text", [](IPreferenceStore& s) { s.SetString("name", "Ada"); }, false},
        {"a key that is not there deleted", [](IPreferenceStore& s) { s.DeleteKey("absent"); }, false},
        {"another number", [](IPreferenceStore& s) { s.SetInt("level", 4); }, true},
        {"the number as text", [](IPreferenceStore& s) { s.SetString("level", "4"); }, true},
        {"a new key", [](IPreferenceStore& s) { s.SetInt("coins", 0); }, true},
        {"a key that is there deleted", [](IPreferenceStore& s) { s.DeleteKey("coins"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        commits = 0;
        c.Write(*store);
        EXPECT_EQ(commits, c.Commits ? 1 : 0);
    }
    SqlitePreferenceStore::SetCommitListener(nullptr);
    store.reset();
    auto reopened = SqlitePreferenceStore::Open(Directory());
    EXPECT_EQ(reopened->GetString("level", ""), "4");
    EXPECT_EQ(reopened->GetString("name", ""), "Ada");
    EXPECT_FALSE(reopened->HasKey("coins"));
}

#if !defined(__EMSCRIPTEN__)
// Waits up to `patience` for the store's flusher to have made the file lasting more times
// than `before`.
bool FlushedPast(IPreferenceStore& store, int before,
                 std::chrono::milliseconds patience = std::chrono::milliseconds(10000))
{
    auto* sqlite = dynamic_cast<SqlitePreferenceStore*>(&store);
    const auto end = std::chrono::steady_clock::now() + patience;
    while (sqlite->FlushesDone() <= before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return sqlite->FlushesDone() > before;
}

// Without a pause or a close, a commit is synced by the flusher a second or so after it is
// made: nothing else would make it survive a power cut.
TEST_F(SqlitePreferenceStoreTest, ACommitIsMadeLastingWithoutAFlushAskedFor)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    auto* sqlite = dynamic_cast<SqlitePreferenceStore*>(store.get());
    // Longer than the flusher's second: with nothing written it has nothing to do, and no
    // reason to wake.
    EXPECT_FALSE(FlushedPast(*store, 0, std::chrono::milliseconds(1500))) << "the flusher synced with nothing written";
    store->SetInt("level", 2);
    EXPECT_TRUE(FlushedPast(*store, 0)) << "the commit was never synced";
    const int once = sqlite->FlushesDone();
    store->SetInt("level", 3);
    EXPECT_TRUE(FlushedPast(*store, once)) << "a later commit was never synced";
}

// A commit is in the log when the setter returns; once the log has grown, the flusher copies
// it into the store's own file, synced, with the game still running and no one closing the
// store, and starts the log over, so it never grows without end.
TEST_F(SqlitePreferenceStoreTest, ALongLogReachesTheMainFileWithoutAClose)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    const std::string before = ReadBytes(StorePath());
    // About a megabyte and a half of log in small pages, written faster than the flusher's
    // second, so the first sync finds it past its limit.
    constexpr int writes = 3000;
    for (int level = 1; level <= writes; ++level)
        store->SetInt("level", level);
    const fs::path log = Directory() / (StoreName + "-wal");
    const auto checkpointed = [&] { return ReadBytes(StorePath()) != before && fs::file_size(log) < (1u << 20); };
    for (int i = 0; i < 100 && !checkpointed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(checkpointed()) << "the writes never left the log for the file";
    // The file alone, without its log, holds the writes up to the checkpoint.
    const fs::path copy = Directory() / "copy.sqlite3";
    fs::copy_file(StorePath(), copy);
    RawDatabase alone(copy);
    const auto row = alone.Find("level");
    ASSERT_TRUE(row);
    EXPECT_GT(std::stoi(row->Text), writes / 2);
}

// A flush asked for (the app going to the background) copies the log into the store's own
// file at once, off the caller's thread: the file alone holds the write, a second before the
// flusher's own sync would have come, and long before a long log's checkpoint.
TEST_F(SqlitePreferenceStoreTest, AFlushAskedForPutsTheLogIntoTheFileWithoutAClose)
{
    auto store = SqlitePreferenceStore::Open(Directory());
    ASSERT_TRUE(IsOnDisk(*store));
    auto* sqlite = dynamic_cast<SqlitePreferenceStore*>(store.get());
    store->SetInt("level", 14);
    const int before = sqlite->FlushesDone();
    store->Flush();
    for (int i = 0; i < 200 && sqlite->FlushesDone() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(sqlite->FlushesDone(), before) << "the flush never happened";
    const fs::path copy = Directory() / "copy.sqlite3";
    fs::copy_file(StorePath(), copy);
    RawDatabase alone(copy);
    const auto row = alone.Find("level");
    ASSERT_TRUE(row) << "the write is still only in the log";
    EXPECT_EQ(row->Text, "14");
}

// A kill leaves the last commits in the log. The next start reads them from there and copies
// them into the file at once, off its thread, rather than carrying the old log along.
TEST_F(SqlitePreferenceStoreTest, ALogLeftByAKillIsCopiedIntoTheFileAtOpen)
{
    ScratchDirectory killed;
    {
        auto store = SqlitePreferenceStore::Open(Directory());
        ASSERT_TRUE(IsOnDisk(*store));
        store->SetInt("level", 21);
        store->SetString("name", "Ada");
        for (const char* suffix : {"", "-wal"})
            WriteBytes(killed.Path() / (StoreName + suffix), ReadBytes(Directory() / (StoreName + suffix)));
    }
    ASSERT_GT(fs::file_size(killed.Path() / (StoreName + "-wal")), 32u) << "the kill left no commits in the log";

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(killed.Path());
    ASSERT_TRUE(IsOnDisk(*store));
    EXPECT_EQ(store->GetInt("level", -1), 21);
    ASSERT_TRUE(FlushedPast(*store, 0)) << "the left-over log was never copied";
    const fs::path copy = Directory() / "copy.sqlite3";
    fs::copy_file(killed.Path() / StoreName, copy);
    RawDatabase alone(copy);
    ASSERT_TRUE(alone.Find("level")) << "the commits are still only in the log";
    EXPECT_EQ(alone.Find("level")->Text, "21");
    EXPECT_EQ(alone.Find("name")->Text, "Ada");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}
#endif

} // namespace
