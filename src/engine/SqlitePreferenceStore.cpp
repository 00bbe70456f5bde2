#include "engine/SqlitePreferenceStore.h"

#include "engine/Log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Long enough to ride out another process's short write, short enough that a stuck lock
// costs the player a hitch rather than a frozen game.
constexpr int BusyTimeoutMilliseconds = 250;

// Marks a file as laid out by this code. A file with any other layout is treated as
// unreadable rather than guessed at.
constexpr int SchemaVersion = 1;

// The value column has no declared type, so SQLite keeps exactly the kind that was bound:
// an int stays an integer and "12" stays text, and typeof() tells them apart on reload.
constexpr const char* CreateTable =
    "CREATE TABLE preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";

constexpr const char* UpsertSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)";
constexpr const char* RemoveSql = "DELETE FROM preferences WHERE key = ?1";

// The companions SQLite keeps beside a database. A stale -wal or -journal left next to a fresh
// file would be replayed into it, so they always travel with the main file.
constexpr const char* CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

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
};

struct Ready {
    Database Db;
    Statement Upsert;
    Statement Remove;
    MemoryPreferenceStore Values;
};

using Attempt = std::variant<Ready, Failure>;

bool IsCorruption(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Failure FailureOf(sqlite3* db, int code)
{
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return Failure{code, fmt::format("{} (SQLite {})", message, code)};
}

Failure Corrupt(std::string reason) { return Failure{SQLITE_CORRUPT, std::move(reason)}; }

// sqlite3_bind_text takes a null pointer as SQL NULL, and an empty string_view may carry one.
int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(),
                             static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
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
        if (ColumnText(statement.get(), 1) != column.Name || ColumnText(statement.get(), 2) != column.Type
            || sqlite3_column_int(statement.get(), 3) != column.NotNull
            || sqlite3_column_int(statement.get(), 5) != column.PrimaryKey)
            return Corrupt("the preferences table has unexpected columns");
    }
    if (rc != SQLITE_DONE)
        return FailureOf(db, rc);
    if (index != std::size(expected))
        return Corrupt(index == 0 ? "there is no preferences table" : "the preferences table has unexpected columns");
    return std::nullopt;
}

// Brings an open connection to a usable, checked store, or says why it cannot be one.
std::optional<Failure> CheckAndSetUp(sqlite3* db)
{
    // The first statement to read the file is where a garbage or truncated file shows up
    // (SQLITE_NOTADB / SQLITE_CORRUPT). quick_check would pass some damaged pages; the full
    // check costs a fraction of a millisecond on a file this small. It also runs before any
    // write, so a damaged file is set aside byte for byte as it was found.
    auto check = QuerySingle(db, "PRAGMA integrity_check");
    if (auto* failure = std::get_if<Failure>(&check))
        return std::move(*failure);
    if (const auto& verdict = std::get<std::string>(check); verdict != "ok")
        return Corrupt(fmt::format("integrity check failed: {}", verdict.substr(0, 200)));

    auto version = QuerySingle(db, "PRAGMA user_version");
    if (auto* failure = std::get_if<Failure>(&version))
        return std::move(*failure);
    auto objects = QuerySingle(db, "SELECT count(*) FROM sqlite_master");
    if (auto* failure = std::get_if<Failure>(&objects))
        return std::move(*failure);
    const bool fresh = std::get<std::string>(version) == "0" && std::get<std::string>(objects) == "0";
    if (!fresh) {
        if (std::get<std::string>(version) != std::to_string(SchemaVersion))
            return Corrupt(fmt::format("unexpected layout version {}", std::get<std::string>(version)));
        if (auto failure = CheckLayout(db))
            return failure;
    }

    // WAL with FULL sync: a commit is on the disk when the call returns, and survives a power
    // cut, at about a quarter of a millisecond a write. A browser's file system has no shared
    // memory for WAL's index: there a rollback journal truncated after each commit does.
#if defined(__EMSCRIPTEN__)
    constexpr const char* JournalMode = "truncate";
#else
    constexpr const char* JournalMode = "wal";
#endif
    auto mode = QuerySingle(db, fmt::format("PRAGMA journal_mode={}", JournalMode).c_str());
    if (auto* failure = std::get_if<Failure>(&mode))
        return std::move(*failure);
    if (std::get<std::string>(mode) != JournalMode)
        Log::Info(fmt::format("Preferences: journal mode is {}, not {}", std::get<std::string>(mode), JournalMode));
    if (int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return FailureOf(db, rc);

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

std::variant<MemoryPreferenceStore, Failure> Load(sqlite3* db)
{
    Statement statement;
    int rc = Prepare(db, "SELECT key, value FROM preferences", statement);
    if (rc != SQLITE_OK)
        return FailureOf(db, rc);
    MemoryPreferenceStore values;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::string key = ColumnText(statement.get(), 0);
        switch (sqlite3_column_type(statement.get(), 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 number = sqlite3_column_int64(statement.get(), 1);
            if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
                values.SetInt(key, static_cast<int32_t>(number));
                continue;
            }
            break;
        }
        case SQLITE_TEXT: values.SetString(key, ColumnText(statement.get(), 1)); continue;
        default: break;
        }
        // Only something other than this game writes such a row; the key reads as its default
        // and the next write of it replaces the row.
        Log::Warning(fmt::format("Preferences: ignoring the stored value of \"{}\", which is not an int or a string", key));
    }
    if (rc != SQLITE_DONE)
        return FailureOf(db, rc);
    return values;
}

// SQLite acts on a -journal or -wal beside any file it opens, so a file that is plainly not a
// database is judged before SQLite sees it; its companions are then set aside untouched.
bool HasForeignHeader(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    constexpr char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char found[sizeof header] = {};
    in.read(found, sizeof found);
    const auto length = static_cast<std::size_t>(in.gcount());
    // An empty file is a new database to SQLite, and to us.
    return length != 0 && (length != sizeof header || std::memcmp(found, header, sizeof header) != 0);
}

Attempt TryOpen(const fs::path& path)
{
    if (HasForeignHeader(path))
        return Corrupt("file is not a database");

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        return FailureOf(db.get(), rc);
    sqlite3_busy_timeout(db.get(), BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(db.get(), 1);

    // Opening for writing quietly falls back to read-only when the file refuses writes.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        return Failure{SQLITE_READONLY, "the file is read-only"};

    if (auto failure = CheckAndSetUp(db.get()))
        return std::move(*failure);
    auto loaded = Load(db.get());
    if (auto* failure = std::get_if<Failure>(&loaded))
        return std::move(*failure);

    Statement upsert;
    Statement remove;
    if ((rc = Prepare(db.get(), UpsertSql, upsert, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK
        || (rc = Prepare(db.get(), RemoveSql, remove, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK)
        return FailureOf(db.get(), rc);
    return Ready{std::move(db), std::move(upsert), std::move(remove),
                 std::move(std::get<MemoryPreferenceStore>(loaded))};
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix)
{
    fs::path result = path;
    result += std::string(suffix);
    return result;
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

    Attempt attempt = TryOpen(path);
    if (auto* failure = std::get_if<Failure>(&attempt); failure && IsCorruption(failure->Code)) {
        auto aside = SetAside(path);
        if (auto* problem = std::get_if<std::string>(&aside)) {
            Log::Warning(fmt::format("Preferences: {} is not a readable store ({}) and could not be moved aside "
                                     "({}); progress is kept for this run only",
                                     path.string(), failure->Reason, *problem));
            return std::make_unique<MemoryPreferenceStore>();
        }
        Log::Warning(fmt::format("Preferences: {} is not a readable store ({}); moved it to {} and started "
                                 "from defaults",
                                 path.string(), failure->Reason, std::get<fs::path>(aside).string()));
        attempt = TryOpen(path);
    }
    if (auto* failure = std::get_if<Failure>(&attempt)) {
        Log::Warning(fmt::format("Preferences: cannot use {} ({}); it is left as it is and progress is kept "
                                 "for this run only",
                                 path.string(), failure->Reason));
        return std::make_unique<MemoryPreferenceStore>();
    }

    auto& ready = std::get<Ready>(attempt);
    return std::unique_ptr<IPreferenceStore>(new SqlitePreferenceStore(
        path, ready.Db.release(), ready.Upsert.release(), ready.Remove.release(), std::move(ready.Values)));
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, sqlite3* db, sqlite3_stmt* upsert,
                                             sqlite3_stmt* remove, MemoryPreferenceStore values)
    : _path(std::move(path)), _db(db), _upsert(upsert), _remove(remove), _values(std::move(values))
{
}

SqlitePreferenceStore::~SqlitePreferenceStore()
{
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_remove);
    // The last connection to close checkpoints the WAL back into the main file.
    sqlite3_close_v2(_db);
}

int32_t SqlitePreferenceStore::GetInt(std::string_view key, int32_t defaultValue)
{
    return _values.GetInt(key, defaultValue);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int32_t value)
{
    _values.SetInt(key, value);
    Save(key);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue)
{
    return _values.GetString(key, defaultValue);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value)
{
    _values.SetString(key, value);
    Save(key);
}

bool SqlitePreferenceStore::HasKey(std::string_view key) { return _values.HasKey(key); }

void SqlitePreferenceStore::DeleteKey(std::string_view key)
{
    _values.DeleteKey(key);
    Save(key);
}

std::function<void()>& SqlitePreferenceStore::CommitListener()
{
    static std::function<void()> listener;
    return listener;
}

void SqlitePreferenceStore::SetCommitListener(std::function<void()> listener) { CommitListener() = std::move(listener); }

void SqlitePreferenceStore::Save(std::string_view key)
{
    int rc = SQLITE_OK;
    std::string message;
    if (_unsaved.empty()) {
        // A lone statement outside BEGIN is its own committed transaction.
        rc = WriteKey(key);
        if (rc != SQLITE_OK)
            message = LastError(rc);
    } else {
        // Earlier writes that failed go along with this one, all or nothing, so the file
        // catches up with what the player did as soon as the device lets it.
        rc = Execute("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            rc = WriteKey(key);
        for (auto it = _unsaved.begin(); rc == SQLITE_OK && it != _unsaved.end(); ++it)
            if (*it != key)
                rc = WriteKey(*it);
        if (rc == SQLITE_OK)
            rc = Execute("COMMIT");
        if (rc != SQLITE_OK) {
            message = LastError(rc);
            if (!sqlite3_get_autocommit(_db))
                Execute("ROLLBACK");
        } else {
            Log::Info(fmt::format("Preferences: saved {} value(s) that could not be saved earlier", _unsaved.size()));
        }
    }

    if (rc == SQLITE_OK) {
        _unsaved.clear();
        if (CommitListener())
            CommitListener()();
        return;
    }
    if (_unsaved.find(key) == _unsaved.end())
        _unsaved.emplace(key);
    Log::Error(fmt::format("Preferences: could not save \"{}\" to {}: {}; the change is kept for this run", key,
                           _path.string(), message));
}

int SqlitePreferenceStore::WriteKey(std::string_view key)
{
    const MemoryPreferenceStore::Value* value = _values.Find(key);
    sqlite3_stmt* statement = value ? _upsert : _remove;
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK && value) {
        if (const auto* number = std::get_if<int32_t>(value))
            rc = sqlite3_bind_int(statement, 2, *number);
        else
            rc = BindText(statement, 2, std::get<std::string>(*value));
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqlitePreferenceStore::Execute(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr); }

std::string SqlitePreferenceStore::LastError(int code) const
{
    // sqlite3_errmsg may already describe the reset rather than the failure; errstr of the
    // code that failed is the reliable half.
    return fmt::format("{} (SQLite {})", sqlite3_errstr(code), code);
}

} // namespace Engine
