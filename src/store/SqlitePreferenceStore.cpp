#include "store/SqlitePreferenceStore.h"

#include "engine/Log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/timerfd.h>
#endif
#endif

namespace Engine {
namespace {

namespace fs = std::filesystem;

// The page size of a new store.
constexpr const char* PageSizePragma = "PRAGMA page_size=512";

// Long enough to ride out another process's short write, short enough that a stuck lock
// costs the player a hitch rather than a frozen game.
constexpr int BusyTimeoutMilliseconds = 250;

// A read error is usually a passing fault of the device (a card being remounted, a flaky
// cable): the whole open is tried this many times, this far apart, before the run gives up
// on the file. At most the pauses add up to a few hundredths of a second of start-up.
constexpr int OpenAttempts = 3;
constexpr int RetryPauseMilliseconds = 20;

// A store's header can claim up to 2^32 pages of 64 KiB. A cut-short store is rebuilt in
// memory for salvage only up to this size; the game's own store is a few pages.
constexpr sqlite3_int64 SalvageLimitBytes = 16 << 20;

// Marks a file as laid out by this code. A file with any other layout is treated as
// unreadable rather than guessed at.
constexpr int SchemaVersion = 1;

// The value column has no declared type, so SQLite keeps exactly the kind that was bound:
// an int stays an integer and "12" stays text, and typeof() tells them apart on reload.
constexpr const char* CreateTable = "CREATE TABLE preferences ("
                                    " key TEXT PRIMARY KEY NOT NULL,"
                                    " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
                                    ") WITHOUT ROWID";

constexpr const char* UpsertSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)";
// Two keys that go together (a win's level and best level) in one statement, which is a
// transaction of its own: a good deal cheaper than BEGIN, two writes and COMMIT.
constexpr const char* UpsertTwoSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2), (?3, ?4)";
constexpr const char* RemoveSql = "DELETE FROM preferences WHERE key = ?1";

// The companions SQLite keeps beside a database. A stale -wal or -journal left next to a fresh
// file would be replayed into it, so they always travel with the main file.
constexpr const char* CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// The database header's fields this code reads (all big-endian): the page size, the change
// counter, the page count, and the change counter the page count was written at.
constexpr std::size_t HeaderSize = 100;
constexpr std::size_t PageSizeOffset = 16;
constexpr std::size_t ChangeCounterOffset = 24;
constexpr std::size_t PageCountOffset = 28;
constexpr std::size_t PageCountValidForOffset = 92;
// A WAL file is a 32-byte header followed by frames; one with no frames changes nothing.
constexpr sqlite3_int64 WalHeaderSize = 32;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

struct Failure {
    int Code;
    std::string Reason;
    // What the file still gave: every value of a store that only refuses writes, the rows
    // that read whole from a damaged one. Absent when nothing in it can be trusted.
    std::optional<MemoryPreferenceStore> Values = std::nullopt;
};

struct Ready {
    Database Db;
    Statement Upsert;
    Statement UpsertTwo;
    Statement Remove;
    Statement Begin;
    Statement Commit;
    Statement Rollback;
    MemoryPreferenceStore Values;
    // A log with commits in it was there before the store opened: the last run was killed.
    bool LogLeftOver = false;
};

using Attempt = std::variant<Ready, Failure>;

int Primary(int code) { return code & 0xff; }
bool IsCorruption(int code) { return Primary(code) == SQLITE_CORRUPT || Primary(code) == SQLITE_NOTADB; }
bool IsIoError(int code) { return Primary(code) == SQLITE_IOERR; }
// Another process holds the file: it may be writing, so nothing is read past its lock.
bool IsHeld(int code) { return Primary(code) == SQLITE_BUSY || Primary(code) == SQLITE_LOCKED; }

Failure FailureOf(sqlite3* db, int code)
{
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return Failure{code, fmt::format("{} (SQLite {})", message, code)};
}

Failure Corrupt(std::string reason) { return Failure{SQLITE_CORRUPT, std::move(reason)}; }

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

// -1 when the path is not a regular file.
sqlite3_int64 RegularFileSize(const fs::path& path)
{
    std::error_code error;
    if (!IsRegularFile(path))
        return -1;
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<sqlite3_int64>(size);
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix)
{
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// Only a regular file is handed to SQLite: opening a pipe waits for a writer that never
// comes, and a folder or a device at one of these names is not ours to read or move.
std::optional<Failure> CheckFileKinds(const fs::path& path)
{
    std::vector<fs::path> files{path};
    for (const char* suffix : CompanionSuffixes)
        files.push_back(WithSuffix(path, suffix));
    for (const fs::path& file : files) {
        std::error_code error;
        if (!Exists(file))
            continue;
        const fs::file_status target = fs::status(file, error);
        if (fs::is_regular_file(target))
            continue;
        const char* kind = !fs::exists(target) ? "a link to nothing"
            : fs::is_directory(target)         ? "a folder"
            : fs::is_fifo(target)              ? "a pipe"
                                               : "a device or socket";
        return Failure{SQLITE_CANTOPEN, fmt::format("{} is not a regular file but {}", file.string(), kind)};
    }
    return std::nullopt;
}

// A -wal with frames, or a -journal with content, is applied when SQLite opens the store:
// until then the main file alone may rightly be shorter than its header says, or be caught
// between two writes.
bool ChangesPending(const fs::path& path)
{
    return RegularFileSize(WithSuffix(path, "-wal")) > WalHeaderSize ||
        RegularFileSize(WithSuffix(path, "-journal")) > 0;
}

uint32_t BigEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// A file read through SQLite's own file layer, so the test's faulty devices reach it and a
// read error arrives as SQLite's code. The layer also keeps the process's POSIX locks on
// the file when this descriptor closes; a plain stream's close would drop the locks of any
// other connection to it in this process.
class RawFile {
public:
    explicit RawFile(const fs::path& path)
        : _vfs(sqlite3_vfs_find(nullptr)), _name(sqlite3_create_filename(path.string().c_str(), "", "", 0, nullptr))
    {
    }
    ~RawFile()
    {
        if (_file && _file->pMethods)
            _file->pMethods->xClose(_file);
        sqlite3_free_filename(_name);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int Open()
    {
        if (!_vfs || !_name)
            return SQLITE_NOMEM;
        // The layer's file object needs the alignment of anything it may hold.
        const std::size_t words =
            (static_cast<std::size_t>(_vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        _storage = std::make_unique<std::max_align_t[]>(words);
        _file = reinterpret_cast<sqlite3_file*>(_storage.get());
        int flags = 0;
        return _vfs->xOpen(_vfs, _name, _file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    }

    int Size(sqlite3_int64& size) { return _file->pMethods->xFileSize(_file, &size); }

    // Fills `bytes` from the offset; the file must hold them all.
    int Read(std::string& bytes, sqlite3_int64 offset)
    {
        if (bytes.empty())
            return SQLITE_OK;
        return _file->pMethods->xRead(_file, bytes.data(), static_cast<int>(bytes.size()), offset);
    }

private:
    sqlite3_vfs* _vfs;
    sqlite3_filename _name;
    std::unique_ptr<std::max_align_t[]> _storage;
    sqlite3_file* _file = nullptr;
};

Failure ReadFailure(int code) { return Failure{code, fmt::format("{} (SQLite {})", sqlite3_errstr(code), code)}; }

// The whole file, for rebuilding a cut-short one; each read is one page at most, as SQLite's
// own reads are.
std::optional<std::string> ReadWholeFile(const fs::path& path, sqlite3_int64 size, std::size_t pageSize)
{
    RawFile file(path);
    if (file.Open() != SQLITE_OK)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    for (sqlite3_int64 offset = 0; offset < size;) {
        std::string page(static_cast<std::size_t>(std::min<sqlite3_int64>(size - offset, pageSize)), '\0');
        if (file.Read(page, offset) != SQLITE_OK)
            return std::nullopt;
        offset += static_cast<sqlite3_int64>(page.size());
        bytes += page;
    }
    return bytes;
}

// sqlite3_bind_text takes a null pointer as SQL NULL, and an empty string_view may carry one.
int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags = 0)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    out.reset(raw);
    return rc;
}

// Runs a statement expected to give one row and hands back its first column as text.
std::variant<std::string, Failure> QuerySingle(sqlite3* db, const char* sql)
{
    Statement statement;
    int rc = Prepare(db, sql, statement);
    if (rc != SQLITE_OK)
        return FailureOf(db, rc);
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW)
        return FailureOf(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    return ColumnText(statement.get(), 0);
}

// The layout CreateTable gives, as PRAGMA table_info reports it: name, type, notnull, pk.
std::optional<Failure> CheckLayout(sqlite3* db)
{
    Statement statement;
    int rc = Prepare(db, "PRAGMA table_info(preferences)", statement);
    if (rc != SQLITE_OK)
        return FailureOf(db, rc);
    struct Column {
        const char* Name;
        const char* Type;
        int NotNull;
        int PrimaryKey;
    };
    constexpr Column expected[] = {{"key", "TEXT", 1, 1}, {"value", "", 1, 0}};
    std::size_t index = 0;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (index == std::size(expected))
            return Corrupt("the preferences table has unexpected columns");
        const Column& column = expected[index++];
        if (ColumnText(statement.get(), 1) != column.Name || ColumnText(statement.get(), 2) != column.Type ||
            sqlite3_column_int(statement.get(), 3) != column.NotNull ||
            sqlite3_column_int(statement.get(), 5) != column.PrimaryKey)
            return Corrupt("the preferences table has unexpected columns");
    }
    if (rc != SQLITE_DONE)
        return FailureOf(db, rc);
    if (index != std::size(expected))
        return Corrupt(index == 0 ? "there is no preferences table" : "the preferences table has unexpected columns");
    return std::nullopt;
}

// Whether the schema is this code's, whatever state the rows are in: only then are rows of a
// damaged file worth reading.
bool HasOurLayout(sqlite3* db)
{
    auto version = QuerySingle(db, "PRAGMA user_version");
    const auto* text = std::get_if<std::string>(&version);
    return text && *text == std::to_string(SchemaVersion) && !CheckLayout(db);
}

// Adds one row of `SELECT key, value` to the values. A row of another kind (or an integer
// beyond 32 bits) is something this game never writes: it is skipped, with a warning when
// the file is otherwise sound.
bool AddRow(sqlite3_stmt* statement, MemoryPreferenceStore& values, bool warn)
{
    std::string key = ColumnText(statement, 0);
    switch (sqlite3_column_type(statement, 1)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(statement, 1);
        if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
            values.SetInt(key, static_cast<int32_t>(number));
            return true;
        }
        break;
    }
    case SQLITE_TEXT:
        values.SetString(key, ColumnText(statement, 1));
        return true;
    default:
        break;
    }
    // The key reads as its default and the next write of it replaces the row.
    if (warn)
        Log::Warning(
            fmt::format("Preferences: ignoring the stored value of \"{}\", which is not an int or a string", key));
    return false;
}

// Every row, or the first error; the rows read before an error stay in `values`.
int Load(sqlite3* db, MemoryPreferenceStore& values)
{
    Statement statement;
    int rc = Prepare(db, "SELECT key, value FROM preferences", statement);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        AddRow(statement.get(), values, true);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The rows of a damaged store that still read. A scan stops at the first page it cannot
// read, so the table is read from both ends to keep the rows on either side of the damage.
MemoryPreferenceStore Salvage(sqlite3* db)
{
    MemoryPreferenceStore values;
    for (const char* sql :
         {"SELECT key, value FROM preferences ORDER BY key", "SELECT key, value FROM preferences ORDER BY key DESC"}) {
        Statement statement;
        if (Prepare(db, sql, statement) != SQLITE_OK)
            continue;
        while (sqlite3_step(statement.get()) == SQLITE_ROW)
            AddRow(statement.get(), values, false);
    }
    return values;
}

// The rows of one rebuilt image of a cut-short file, read from memory.
std::optional<MemoryPreferenceStore> SalvageImage(std::string& image)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        return std::nullopt;
    auto* data = reinterpret_cast<unsigned char*>(image.data());
    const auto size = static_cast<sqlite3_int64>(image.size());
    // The image stays ours: SQLite reads it in place and never resizes or frees it.
    if (sqlite3_deserialize(db.get(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK ||
        !HasOurLayout(db.get()))
        return std::nullopt;
    return Salvage(db.get());
}

// SQLite reads the missing end of a cut-short file as zeros, so a row stored there reads as
// something the player never had (a level of 0) rather than failing. The file is rebuilt
// twice, its missing end filled once with zeros and once with ones: a row that reads the same
// from both never touched a missing byte.
MemoryPreferenceStore SalvageCutShort(const fs::path& path, sqlite3_int64 size, std::size_t pageSize,
                                      sqlite3_int64 expected)
{
    if (expected > SalvageLimitBytes)
        return {};
    auto bytes = ReadWholeFile(path, size, pageSize);
    if (!bytes)
        return {};
    std::optional<MemoryPreferenceStore> images[2];
    const char fills[2] = {'\x00', '\xff'};
    for (int i = 0; i < 2; ++i) {
        std::string image = *bytes;
        image.resize(static_cast<std::size_t>(expected), fills[i]);
        // A store in WAL mode says so in its header; an image in memory has no WAL to read.
        image[18] = image[19] = '\x01';
        images[i] = SalvageImage(image);
    }
    if (!images[0] || !images[1])
        return {};
    MemoryPreferenceStore::Values kept;
    for (const auto& [key, value] : images[0]->All())
        if (const auto* other = images[1]->Find(key); other && *other == value)
            kept.emplace(key, value);
    return MemoryPreferenceStore(std::move(kept));
}

// Judges a file before SQLite sees it. SQLite acts on a -journal or -wal beside any file it
// opens, so a file that is plainly not a database is caught here and set aside with its
// companions untouched; and SQLite reads a file cut short by a few bytes without a
// complaint, so its length is held against what its header says.
std::optional<Failure> CheckHeader(const fs::path& path)
{
    if (!Exists(path))
        return std::nullopt;
    RawFile file(path);
    int rc = file.Open();
    sqlite3_int64 size = 0;
    if (rc == SQLITE_OK)
        rc = file.Size(size);
    std::string header(static_cast<std::size_t>(std::min<sqlite3_int64>(size, HeaderSize)), '\0');
    if (rc == SQLITE_OK)
        rc = file.Read(header, 0);
    if (rc != SQLITE_OK)
        return ReadFailure(rc);

    // An empty file is a new database to SQLite, and to us.
    if (header.empty())
        return std::nullopt;
    constexpr char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (header.size() < sizeof magic || std::memcmp(header.data(), magic, sizeof magic) != 0)
        return Corrupt("file is not a database");
    if (header.size() < HeaderSize)
        return Corrupt(fmt::format("the file is {} bytes, shorter than a database header", size));

    const uint32_t sizeField = BigEndian(header, PageSizeOffset, 2);
    const std::size_t pageSize = sizeField == 1 ? 65536 : sizeField;
    const uint32_t pages = BigEndian(header, PageCountOffset, 4);
    // Writers before SQLite 3.7 left the count stale; they did not stamp the counter it was
    // written at. A page size SQLite would refuse is left to SQLite to report.
    const bool countValid =
        pages != 0 && BigEndian(header, ChangeCounterOffset, 4) == BigEndian(header, PageCountValidForOffset, 4);
    if (!countValid || pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || ChangesPending(path))
        return std::nullopt;
    const auto expected = static_cast<sqlite3_int64>(pageSize) * pages;
    if (size >= expected)
        return std::nullopt;
    Failure failure =
        Corrupt(fmt::format("the file is {} bytes, but its header says {} pages of {} bytes", size, pages, pageSize));
    failure.Values = SalvageCutShort(path, size, pageSize, expected);
    return failure;
}

// What an integrity check that did not say "ok" means. A page it could not read because the
// device failed is named with the error; that is the device's fault, not the file's.
Failure JudgeVerdict(std::string verdict)
{
    // The check reports one problem a line; the log keeps to one line.
    for (std::size_t at; (at = verdict.find('\n')) != std::string::npos;)
        verdict.replace(at, 1, "; ");
    verdict = verdict.substr(0, 200);
    constexpr std::string_view marker = "error code=";
    if (const auto at = verdict.find(marker); at != std::string::npos) {
        const int code = std::atoi(verdict.c_str() + at + marker.size());
        if (IsIoError(code) || Primary(code) == SQLITE_NOMEM)
            return Failure{code, fmt::format("{} in the integrity check: {}", sqlite3_errstr(code), verdict)};
    }
    return Corrupt(fmt::format("integrity check failed: {}", verdict));
}

// Checks an open connection's file without writing to it; true for a new, empty file.
std::variant<bool, Failure> Inspect(sqlite3* db)
{
    // The first statement to read the file is where a garbage or truncated file shows up
    // (SQLITE_NOTADB / SQLITE_CORRUPT). quick_check would pass some damaged pages; the full
    // check costs a fraction of a millisecond on a file this small. It also runs before any
    // write, so a damaged file is set aside byte for byte as it was found.
    auto check = QuerySingle(db, "PRAGMA integrity_check");
    if (auto* failure = std::get_if<Failure>(&check))
        return std::move(*failure);
    if (const auto& verdict = std::get<std::string>(check); verdict != "ok")
        return JudgeVerdict(verdict);

    auto version = QuerySingle(db, "PRAGMA user_version");
    if (auto* failure = std::get_if<Failure>(&version))
        return std::move(*failure);
    auto objects = QuerySingle(db, "SELECT count(*) FROM sqlite_master");
    if (auto* failure = std::get_if<Failure>(&objects))
        return std::move(*failure);
    if (std::get<std::string>(version) == "0" && std::get<std::string>(objects) == "0")
        return true;
    if (std::get<std::string>(version) != std::to_string(SchemaVersion))
        return Corrupt(fmt::format("unexpected layout version {}", std::get<std::string>(version)));
    if (auto failure = CheckLayout(db))
        return std::move(*failure);
    return false;
}

// Before SQLite's first use in the process: its count of the memory it holds takes a
// process-wide lock on every allocation, a commit's among them, and nothing here reads it.
// Once the library is running the call is refused, harmlessly.
void ConfigureLibrary()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // SQLite seeds its random numbers on first use, from the process id and the system's
        // random source (three calls into the system). The first use is a new log's header,
        // which comes with the first commit of the run, in play: seeded here, at start-up.
        unsigned char seed = 0;
        sqlite3_randomness(1, &seed);
        return true;
    }();
    (void)configured;
}

// Readies a checked connection for writing: the journal, and the table of a new file.
std::optional<Failure> SetUp(sqlite3* db, bool fresh)
{
    // WAL: a commit is in the log, in the operating system's hands, when the call returns, so
    // it survives the game being killed at any moment, at a few hundredths of a millisecond a
    // write. The game's connection never waits for the disk in play: it syncs nothing (not even
    // the log's header when the log starts over, which NORMAL would) and never checkpoints on
    // a commit. The flusher thread syncs the log a second after a commit, so a power cut loses
    // at most the last second; every checkpoint (the flusher's, and the close's) is made with
    // NORMAL sync, the log synced before the file is written and the file before the log
    // starts over, so none leaves a half-copied file. A browser's file system has no shared
    // memory for WAL's index and no threads: there a rollback journal truncated after each
    // commit does, and the page copies the file to lasting storage itself.
#if defined(__EMSCRIPTEN__)
    constexpr const char* JournalMode = "truncate";
    constexpr const char* Synchronous = "PRAGMA synchronous=FULL";
#else
    constexpr const char* JournalMode = "wal";
    constexpr const char* Synchronous = "PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0";
#endif
    // The sync level first: switching a new file to WAL is itself a transaction, which under
    // the default level would wait for four syncs of the disk before the first frame.
    if (int rc = sqlite3_exec(db, Synchronous, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return FailureOf(db, rc);
    // A commit writes the whole page that holds its row, and the first commit after a pause
    // finds every cache cold: the copy, the checksum and the write of a 4 KiB page are a good
    // part of its cost. The store is a handful of short rows, which small pages hold just as
    // well. Only a new file can take it (the size is fixed once the file has a page), and
    // any build reads a file of either size.
    if (fresh) {
        if (int rc = sqlite3_exec(db, PageSizePragma, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return FailureOf(db, rc);
    }
    auto mode = QuerySingle(db, fmt::format("PRAGMA journal_mode={}", JournalMode).c_str());
    if (auto* failure = std::get_if<Failure>(&mode))
        return std::move(*failure);
    if (std::get<std::string>(mode) != JournalMode)
        Log::Info(fmt::format("Preferences: journal mode is {}, not {}", std::get<std::string>(mode), JournalMode));

    if (fresh) {
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, fmt::format("{}; PRAGMA user_version = {};", CreateTable, SchemaVersion).c_str(),
                              nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Failure failure = FailureOf(db, rc);
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failure;
        }
    }
    return std::nullopt;
}

Attempt TryOpen(const fs::path& path)
{
    if (auto failure = CheckFileKinds(path))
        return std::move(*failure);
    if (auto failure = CheckHeader(path))
        return std::move(*failure);

    ConfigureLibrary();
    const bool logLeftOver = RegularFileSize(WithSuffix(path, "-wal")) > WalHeaderSize;
    sqlite3* raw = nullptr;
    // The connection is used by one thread at a time (the main loop, or the flusher while it
    // checkpoints, each holding the store's lock on it), so SQLite need not lock it around
    // every call as well.
    int rc = sqlite3_open_v2(path.string().c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        return FailureOf(db.get(), rc);
    sqlite3_busy_timeout(db.get(), BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(db.get(), 1);
    // Opening for writing quietly falls back to read-only when the file refuses writes.
    const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
#if !defined(__EMSCRIPTEN__)
    // The game is the file's only user while it runs. Holding it from the first read on, the
    // connection keeps WAL's index in its own memory rather than in a shared -shm file, and a
    // commit takes no locks: it is the log's two writes and nothing more. Another process
    // meets a locked file, which it already had to expect. A read-only file cannot be
    // locked for writing, so it is read as before and left to the read-only path below.
    if (!readOnly && (rc = sqlite3_exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) !=
            SQLITE_OK)
        return FailureOf(db.get(), rc);
#endif

    auto inspected = Inspect(db.get());
    if (auto* failure = std::get_if<Failure>(&inspected)) {
        if (IsCorruption(failure->Code) && HasOurLayout(db.get()))
            failure->Values = Salvage(db.get());
        return std::move(*failure);
    }
    const bool fresh = std::get<bool>(inspected);

    MemoryPreferenceStore values;
    if (!fresh && (rc = Load(db.get(), values)) != SQLITE_OK) {
        Failure failure = FailureOf(db.get(), rc);
        failure.Values = IsCorruption(rc) ? Salvage(db.get()) : std::move(values);
        return failure;
    }
    if (readOnly)
        return Failure{SQLITE_READONLY, "the file is read-only", std::move(values)};
    if (auto failure = SetUp(db.get(), fresh)) {
        failure->Values = std::move(values);
        return std::move(*failure);
    }

    Statement upsert;
    Statement upsertTwo;
    Statement remove;
    Statement begin;
    Statement commit;
    Statement rollback;
    if ((rc = Prepare(db.get(), UpsertSql, upsert, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db.get(), UpsertTwoSql, upsertTwo, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db.get(), RemoveSql, remove, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "BEGIN IMMEDIATE", begin, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "COMMIT", commit, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db.get(), "ROLLBACK", rollback, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK) {
        Failure failure = FailureOf(db.get(), rc);
        failure.Values = std::move(values);
        return failure;
    }
    return Ready{std::move(db),    std::move(upsert),   std::move(upsertTwo), std::move(remove), std::move(begin),
                 std::move(commit), std::move(rollback), std::move(values),    logLeftOver};
}

// Tries again what may be the device's passing fault: an I/O error, up to OpenAttempts
// times, and a verdict of damage once, since a flaky read can look like a damaged page.
Attempt OpenPatiently(const fs::path& path)
{
    std::string firstTrouble;
    int damageVerdicts = 0;
    for (int attempt = 1;; ++attempt) {
        Attempt result = TryOpen(path);
        const auto* failure = std::get_if<Failure>(&result);
        if (!failure) {
            if (attempt > 1)
                Log::Warning(fmt::format("Preferences: reading {} failed ({}); it read whole on try {}", path.string(),
                                         firstTrouble, attempt));
            return result;
        }
        if (IsCorruption(failure->Code)) {
            if (++damageVerdicts == 2)
                return result;
        } else if (!IsIoError(failure->Code) || attempt >= OpenAttempts) {
            return result;
        }
        if (firstTrouble.empty())
            firstTrouble = failure->Reason;
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMilliseconds));
    }
}

// A file URI for SQLite: every byte but the plainest percent-encoded, so a '?' or '#' in a
// folder's name stays part of the path.
std::string FileUri(const fs::path& path, const char* parameters)
{
    const std::string text = path.string();
    std::string uri = text.rfind('/', 0) == 0 ? "file://" : "file:";
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("/-._~", c) != nullptr;
        if (plain && c != '\0')
            uri += c;
        else
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return uri + "?" + parameters;
}

// The values of a store that cannot be used for writing, read as a file that nobody changes:
// no lock taken and no -wal or -shm opened or created, which is what a read-only folder, a
// full disk or a folder at the -wal's name refuses. That holds only while no journal waits
// to be applied; otherwise the file alone may be caught between two writes.
std::optional<MemoryPreferenceStore> ReadWithoutWriting(const fs::path& path)
{
    if (!IsRegularFile(path) || ChangesPending(path))
        return std::nullopt;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        return std::nullopt;
    sqlite3_extended_result_codes(db.get(), 1);
    auto inspected = Inspect(db.get());
    if (std::holds_alternative<Failure>(inspected))
        return std::nullopt;
    MemoryPreferenceStore values;
    if (!std::get<bool>(inspected) && Load(db.get(), values) != SQLITE_OK)
        return std::nullopt;
    return values;
}

// Moves the store and its companions to an unused name beside it; returns the new main name.
std::variant<fs::path, std::string> SetAside(const fs::path& path)
{
    // UTC, so the name sorts by when it happened however the device's time zone moves.
    const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::gmtime(std::time(nullptr)));
    const fs::path base = WithSuffix(path, ".corrupt-" + stamp);
    fs::path aside;
    for (int counter = 1;; ++counter) {
        aside = counter == 1 ? base : WithSuffix(base, fmt::format("-{}", counter));
        bool taken = Exists(aside);
        for (const char* suffix : CompanionSuffixes)
            taken = taken || Exists(WithSuffix(aside, suffix));
        if (!taken)
            break;
    }

    std::error_code error;
    if (Exists(path)) {
        fs::rename(path, aside, error);
        if (error)
            return fmt::format("cannot rename it: {}", error.message());
    }
    for (const char* suffix : CompanionSuffixes) {
        const fs::path companion = WithSuffix(path, suffix);
        if (!Exists(companion))
            continue;
        fs::rename(companion, WithSuffix(aside, suffix), error);
        if (error)
            return fmt::format("cannot rename {}: {}", companion.string(), error.message());
    }
    return aside;
}

std::string Kept(const MemoryPreferenceStore& values)
{
    const std::size_t count = values.All().size();
    return count == 0 ? "nothing in it could be read" : fmt::format("kept the {} value(s) that read whole", count);
}

} // namespace

std::unique_ptr<IPreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& dataDirectory)
{
    const fs::path path = dataDirectory / FileName;
    if (!dataDirectory.empty()) {
        std::error_code error;
        fs::create_directories(dataDirectory, error);
        if (error) {
            Log::Warning(fmt::format("Preferences: cannot create the data directory {}: {}; progress is kept "
                                     "for this run only",
                                     dataDirectory.string(), error.message()));
            return std::make_unique<MemoryPreferenceStore>();
        }
    }

    const auto made = [&path](Ready& ready) {
        return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(
            path, ready.Db.release(),
            Statements{ready.Upsert.release(), ready.UpsertTwo.release(), ready.Remove.release(),
                       ready.Begin.release(), ready.Commit.release(), ready.Rollback.release()},
            std::move(ready.Values), ready.LogLeftOver));
    };
    Attempt attempt = OpenPatiently(path);
    if (auto* failure = std::get_if<Failure>(&attempt); failure && IsCorruption(failure->Code)) {
        MemoryPreferenceStore salvaged = failure->Values ? std::move(*failure->Values) : MemoryPreferenceStore();
        auto aside = SetAside(path);
        if (auto* problem = std::get_if<std::string>(&aside)) {
            Log::Warning(fmt::format("Preferences: {} is not a readable store ({}) and could not be moved aside "
                                     "({}); {}, and progress is kept for this run only",
                                     path.string(), failure->Reason, *problem, Kept(salvaged)));
            return std::make_unique<MemoryPreferenceStore>(std::move(salvaged));
        }
        const std::string reason = std::move(failure->Reason);
        attempt = OpenPatiently(path);
        if (auto* fresh = std::get_if<Failure>(&attempt)) {
            Log::Warning(fmt::format("Preferences: {} is not a readable store ({}); moved it to {} and {}, but "
                                     "cannot start a new store ({}); progress is kept for this run only",
                                     path.string(), reason, std::get<fs::path>(aside).string(), Kept(salvaged),
                                     fresh->Reason));
            return std::make_unique<MemoryPreferenceStore>(std::move(salvaged));
        }
        Log::Warning(fmt::format("Preferences: {} is not a readable store ({}); moved it to {}, {}, and started "
                                 "a new store from defaults for the rest",
                                 path.string(), reason, std::get<fs::path>(aside).string(), Kept(salvaged)));
        std::unique_ptr<SqlitePreferenceStore> store = made(std::get<Ready>(attempt));
        store->Adopt(salvaged);
        return store;
    }
    if (auto* failure = std::get_if<Failure>(&attempt)) {
        std::optional<MemoryPreferenceStore> values = std::move(failure->Values);
        // Past another process's lock the file may be half written.
        if (!values && !IsHeld(failure->Code))
            values = ReadWithoutWriting(path);
        if (!values) {
            Log::Warning(fmt::format("Preferences: cannot use {} ({}); it is left as it is and progress is kept "
                                     "for this run only",
                                     path.string(), failure->Reason));
            return std::make_unique<MemoryPreferenceStore>();
        }
        Log::Warning(fmt::format("Preferences: cannot save to {} ({}); it is left as it is, the {} value(s) read "
                                 "from it are used, and changes are kept for this run only",
                                 path.string(), failure->Reason, values->All().size()));
        return std::make_unique<MemoryPreferenceStore>(std::move(*values));
    }

    return made(std::get<Ready>(attempt));
}

#if defined(__EMSCRIPTEN__)
// A page has no threads: each of its commits is synced, and the page copies the file on.
class SqlitePreferenceStore::Flusher {
public:
    void Committed() {}
    void Now() {}
    int Done() const { return 0; }
};
#else
// Makes the game's commits lasting off the game's thread. A second after a commit (however
// many more come in that second) it syncs the log through a descriptor of its own, so a power
// cut loses at most the last second. It copies the log into the store's file (a checkpoint)
// when asked to (the app going to the background), when the store opens on a log a kill left
// behind, and in a long session once the log has grown past LogLimit; the close does so for
// the rest. A checkpoint runs on the game's connection, holding it: the connection holds the
// file, so no other could. What failed is tried again a second later. It never logs: the log
// belongs to the main thread.
class SqlitePreferenceStore::Flusher {
public:
    static constexpr auto Delay = std::chrono::seconds(1);
    // A few thousand commits of small pages, a few hundred of 4 KiB ones: a log that takes a
    // millisecond or two to read back after a kill, reached only by hours of play with the
    // app never sent to the background. A commit finds the connection held by a checkpoint
    // only if it comes in the few milliseconds that one takes.
    static constexpr off_t LogLimit = 1 << 20;

    Flusher(const fs::path& path, sqlite3* db, bool checkpointFirst)
        : _log(WithSuffix(path, "-wal")), _folder(path.parent_path().empty() ? fs::path(".") : path.parent_path()),
          _db(db), _thread([this] { Loop(); })
    {
        if (checkpointFirst)
            Now();
    }
    ~Flusher()
    {
        _stop = true;
        _alarm.Set(std::chrono::nanoseconds(1));
        _thread.join();
        if (_logFile >= 0)
            close(_logFile);
    }
    Flusher(const Flusher&) = delete;
    Flusher& operator=(const Flusher&) = delete;

    // Held by the game's thread for each commit, and by the flusher for a checkpoint.
    std::mutex& Connection() { return _connection; }

    void Committed()
    {
        // The first commit since the last sync sets the alarm; the ones after it in that
        // second are synced with it, and leave the alarm as it is (a flush asked for may have
        // set it to ring at once). A commit that finds the alarm set while the flusher is
        // already syncing was written before that sync starts, so it is in it.
        if (!_scheduled.exchange(true))
            _alarm.Set(Delay);
    }

    // Syncs and checkpoints the whole log without waiting out the second.
    void Now()
    {
        _checkpoint = true;
        _scheduled = true;
        _alarm.Set(std::chrono::nanoseconds(1));
    }

    int Done() const { return _done; }

private:
    // Wakes the flusher at a moment set ahead. Setting it must cost the game's thread next to
    // nothing: waking a sleeping thread directly costs some tens of microseconds on a busy or
    // virtual machine, where arming a timer descriptor takes one short call and the kernel
    // wakes the thread when it runs out.
    class Alarm {
    public:
        Alarm()
        {
#if defined(__linux__)
            _timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
#endif
        }
        ~Alarm()
        {
            if (_timer >= 0)
                close(_timer);
        }
        Alarm(const Alarm&) = delete;
        Alarm& operator=(const Alarm&) = delete;

        // Rings `after` from now, in place of any ring set before.
        void Set(std::chrono::nanoseconds after)
        {
#if defined(__linux__)
            if (_timer >= 0) {
                itimerspec when{};
                when.it_value.tv_sec = static_cast<time_t>(after.count() / 1000000000);
                when.it_value.tv_nsec = static_cast<long>(after.count() % 1000000000);
                timerfd_settime(_timer, 0, &when, nullptr);
                return;
            }
#endif
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _due = std::chrono::steady_clock::now() + after;
            }
            _ring.notify_one();
        }

        void Wait()
        {
#if defined(__linux__)
            if (_timer >= 0) {
                uint64_t rings = 0;
                ssize_t got = 0;
                do
                    got = read(_timer, &rings, sizeof rings);
                while (got < 0 && errno == EINTR);
                // A timer that stopped answering: the flusher syncs once a second instead.
                if (got != static_cast<ssize_t>(sizeof rings))
                    std::this_thread::sleep_for(Delay);
                return;
            }
#endif
            std::unique_lock<std::mutex> lock(_mutex);
            for (;;) {
                if (_due && std::chrono::steady_clock::now() >= *_due) {
                    _due.reset();
                    return;
                }
                if (_due)
                    _ring.wait_until(lock, *_due);
                else
                    _ring.wait_for(lock, Delay);
            }
        }

    private:
        int _timer = -1;
        std::mutex _mutex;
        std::condition_variable _ring;
        std::optional<std::chrono::steady_clock::time_point> _due;
    };

    void Loop()
    {
        for (;;) {
            _alarm.Wait();
            // The close checkpoints whatever is left, so a stop needs nothing from here.
            if (_stop)
                return;
            _scheduled = false;
            // A flush asked for copies the log into the file: the app may not come back to
            // the foreground, and the file then needs no log to be read whole.
            const bool checkpoint = _checkpoint.exchange(false);
            bool done = SyncLog();
            if (done && (checkpoint || LogSize() >= LogLimit))
                done = Checkpoint();
            if (done) {
                ++_done;
            } else {
                if (checkpoint)
                    _checkpoint = true;
                _scheduled = true;
                _alarm.Set(Delay);
            }
        }
    }

    // The log SQLite writes is the file at its name for as long as the connection is open
    // (SQLite never renames it, and truncates it in place). Looked up again should anything
    // else have put another file there, so the sync never lands on one nobody writes.
    bool SyncLog()
    {
        struct stat named {};
        struct stat held {};
        if (_logFile >= 0 &&
            (stat(_log.c_str(), &named) != 0 || fstat(_logFile, &held) != 0 || named.st_dev != held.st_dev ||
             named.st_ino != held.st_ino)) {
            close(_logFile);
            _logFile = -1;
        }
        if (_logFile < 0) {
            // Syncing needs no write access to the file on the systems the game runs on.
            _logFile = open(_log.c_str(), O_RDONLY | O_CLOEXEC);
            if (_logFile < 0)
                return false;
            _folderSynced = false;
        }
#if defined(__APPLE__)
        if (fsync(_logFile) != 0)
            return false;
#else
        if (fdatasync(_logFile) != 0)
            return false;
#endif
        // The log was made when the store opened: its name in the folder has to last too.
        if (!_folderSynced) {
            const int folder = open(_folder.c_str(), O_RDONLY | O_CLOEXEC);
            _folderSynced = folder >= 0 && fsync(folder) == 0;
            if (folder >= 0)
                close(folder);
        }
        return _folderSynced;
    }

    off_t LogSize() const
    {
        struct stat held {};
        return fstat(_logFile, &held) == 0 ? held.st_size : 0;
    }

    bool Checkpoint()
    {
        std::lock_guard<std::mutex> hold(_connection);
        // Synced, as every checkpoint is: the log before its pages are copied, the file
        // before the log is emptied. Then the log is cut back to nothing, so a long session's
        // log does not keep its size on the disk.
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        int logFrames = 0;
        int copiedFrames = 0;
        const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
        sqlite3_exec(_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK && copiedFrames >= logFrames;
    }

    fs::path _log;
    fs::path _folder;
    sqlite3* _db;
    std::mutex _connection;
    Alarm _alarm;
    // Set by the game's thread (and a flush asked for from any thread), taken by the flusher.
    std::atomic<bool> _scheduled{false};
    std::atomic<bool> _checkpoint{false};
    std::atomic<bool> _stop{false};
    std::atomic<int> _done{0};
    // Touched by the flusher's thread only.
    int _logFile = -1;
    bool _folderSynced = false;
    std::thread _thread;
};
#endif

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, sqlite3* db, Statements statements,
                                             MemoryPreferenceStore values, bool logLeftOver)
    : _path(std::move(path)), _db(db), _statements(statements), _values(std::move(values))
{
#if !defined(__EMSCRIPTEN__)
    // A log a kill left behind is copied into the file at once, off the game's thread.
    _flusher = std::make_unique<Flusher>(_path, _db, logLeftOver);
#else
    (void)logLeftOver;
#endif
}

SqlitePreferenceStore::~SqlitePreferenceStore()
{
    // A batch still open has no one left to end it; its writes are what the player did.
    if (_batchDepth > 0) {
        _batchDepth = 1;
        EndBatch();
    }
    const int flushes = FlushesDone();
    _flusher.reset();
    for (sqlite3_stmt* statement : {_statements.Upsert, _statements.UpsertTwo, _statements.Remove,
                                    _statements.Begin, _statements.Commit, _statements.Rollback})
        sqlite3_finalize(statement);
#if !defined(__EMSCRIPTEN__)
    // The close copies the log back into the main file and removes it, so any build opens
    // the file alone: synced, like every checkpoint.
    sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
#endif
    sqlite3_close_v2(_db);
    if (flushes > 0)
        Log::Info(fmt::format("Preferences: made lasting {} time(s) off the game's thread", flushes));
    if (!_commitTimes.empty()) {
        std::vector<float> times = _commitTimes;
        std::sort(times.begin(), times.end());
        Log::Info(fmt::format("Preferences: {} commit(s) on the game's thread, median {:.3f} ms, worst {:.3f} ms",
                              times.size(), times[times.size() / 2], times.back()));
    }
}

int32_t SqlitePreferenceStore::GetInt(std::string_view key, int32_t defaultValue)
{
    return _values.GetInt(key, defaultValue);
}

bool SqlitePreferenceStore::Unchanged(std::string_view key, const MemoryPreferenceStore::Value* value) const
{
    if (_unsaved.find(key) != _unsaved.end())
        return false;
    const MemoryPreferenceStore::Value* held = _values.Find(key);
    if (!held || !value)
        return !held && !value;
    return *held == *value;
}

void SqlitePreferenceStore::SetInt(std::string_view key, int32_t value)
{
    const MemoryPreferenceStore::Value wanted(value);
    if (Unchanged(key, &wanted))
        return;
    _values.SetInt(key, value);
    Save(key);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue)
{
    return _values.GetString(key, defaultValue);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value)
{
    const MemoryPreferenceStore::Value wanted(std::in_place_type<std::string>, value);
    if (Unchanged(key, &wanted))
        return;
    _values.SetString(key, value);
    Save(key);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) { return _values.HasKey(key); }

void SqlitePreferenceStore::DeleteKey(std::string_view key)
{
    if (Unchanged(key, nullptr))
        return;
    _values.DeleteKey(key);
    Save(key);
}

void SqlitePreferenceStore::Flush()
{
    if (_flusher)
        _flusher->Now();
}

int SqlitePreferenceStore::FlushesDone() const { return _flusher ? _flusher->Done() : 0; }

void SqlitePreferenceStore::BeginBatch() { ++_batchDepth; }

void SqlitePreferenceStore::EndBatch()
{
    if (_batchDepth == 0 || --_batchDepth > 0 || _batched.empty())
        return;
    const std::vector<std::string> keys(_batched.begin(), _batched.end());
    _batched.clear();
    Commit(keys);
}

std::function<void()>& SqlitePreferenceStore::CommitListener()
{
    // Process-wide: the page's one flush to its storage, the same for every store it opens.
    static std::function<void()> listener;
    return listener;
}

void SqlitePreferenceStore::SetCommitListener(std::function<void()> listener)
{
    CommitListener() = std::move(listener);
}

void SqlitePreferenceStore::Adopt(const MemoryPreferenceStore& values)
{
    Batch batch(*this);
    for (const auto& [key, value] : values.All()) {
        if (const auto* number = std::get_if<int32_t>(&value))
            SetInt(key, *number);
        else
            SetString(key, std::get<std::string>(value));
    }
}

void SqlitePreferenceStore::Save(std::string_view key)
{
    if (_batchDepth > 0) {
        if (_batched.find(key) == _batched.end())
            _batched.emplace(key);
        return;
    }
    Commit({std::string(key)});
}

void SqlitePreferenceStore::Commit(const std::vector<std::string>& keys)
{
    const auto started = std::chrono::steady_clock::now();
#if !defined(__EMSCRIPTEN__)
    std::unique_lock<std::mutex> hold(_flusher->Connection());
#endif
    int rc = SQLITE_OK;
    std::string message;
    if (keys.size() == 1 && _unsaved.empty()) {
        // A lone statement outside BEGIN is its own committed transaction.
        rc = WriteKey(keys.front());
        if (rc != SQLITE_OK)
            message = LastError(rc);
    } else if (keys.size() == 2 && _unsaved.empty() && _values.Find(keys[0]) && _values.Find(keys[1])) {
        rc = WriteTwo(keys[0], keys[1]);
        if (rc != SQLITE_OK)
            message = LastError(rc);
    } else {
        // Earlier writes that failed go along with these, all or nothing, so the file
        // catches up with what the player did as soon as the device lets it.
        rc = Step(_statements.Begin);
        for (auto it = keys.begin(); rc == SQLITE_OK && it != keys.end(); ++it)
            rc = WriteKey(*it);
        for (auto it = _unsaved.begin(); rc == SQLITE_OK && it != _unsaved.end(); ++it)
            if (std::find(keys.begin(), keys.end(), *it) == keys.end())
                rc = WriteKey(*it);
        if (rc == SQLITE_OK)
            rc = Step(_statements.Commit);
        if (rc != SQLITE_OK) {
            message = LastError(rc);
            if (!sqlite3_get_autocommit(_db))
                Step(_statements.Rollback);
        } else if (!_unsaved.empty()) {
            Log::Info(fmt::format("Preferences: saved {} value(s) that could not be saved earlier", _unsaved.size()));
        }
    }

#if !defined(__EMSCRIPTEN__)
    hold.unlock();
#endif
    if (rc == SQLITE_OK && _flusher)
        _flusher->Committed();
    // What the game's thread spends on a write, the flusher's wake-up included.
    _commitTimes.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count());
    if (rc == SQLITE_OK) {
        _unsaved.clear();
        if (CommitListener())
            CommitListener()();
        return;
    }
    std::string names;
    for (const std::string& key : keys) {
        _unsaved.insert(key);
        names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", key);
    }
    Log::Error(fmt::format("Preferences: could not save {} to {}: {}; the change is kept for this run", names,
                           _path.string(), message));
}

namespace {
// Binds a key and its value to the parameters at `index` and the one after it.
int BindPair(sqlite3_stmt* statement, int index, std::string_view key, const MemoryPreferenceStore::Value* value)
{
    int rc = BindText(statement, index, key);
    if (rc == SQLITE_OK && value) {
        if (const auto* number = std::get_if<int32_t>(value))
            rc = sqlite3_bind_int(statement, index + 1, *number);
        else
            rc = BindText(statement, index + 1, std::get<std::string>(*value));
    }
    return rc;
}
} // namespace

int SqlitePreferenceStore::WriteTwo(std::string_view first, std::string_view second)
{
    sqlite3_stmt* statement = _statements.UpsertTwo;
    int rc = BindPair(statement, 1, first, _values.Find(first));
    if (rc == SQLITE_OK)
        rc = BindPair(statement, 3, second, _values.Find(second));
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePreferenceStore::WriteKey(std::string_view key)
{
    const MemoryPreferenceStore::Value* value = _values.Find(key);
    sqlite3_stmt* statement = value ? _statements.Upsert : _statements.Remove;
    int rc = BindPair(statement, 1, key, value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePreferenceStore::Step(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string SqlitePreferenceStore::LastError(int code) const
{
    // sqlite3_errmsg may already describe the reset rather than the failure; errstr of the
    // code that failed is the reliable half.
    return fmt::format("{} (SQLite {})", sqlite3_errstr(code), code);
}

} // namespace Engine
