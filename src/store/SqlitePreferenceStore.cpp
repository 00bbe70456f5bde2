#include "store/SqlitePreferenceStore.h"

#include "store/Flusher.h"
#include "store/StoreOpening.h"

#include "engine/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

namespace Engine {

std::unique_ptr<IPreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& dataDirectory)
{
    const std::filesystem::path path = dataDirectory / FileName;
    StoreDetail::Opening opening = StoreDetail::OpenStoreFile(dataDirectory, path);
    if (!opening.File)
        return std::make_unique<MemoryPreferenceStore>(std::move(opening.Kept));
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, std::move(*opening.File)));
    // The rows kept from a damaged file that was set aside go into the new one, in one
    // commit; any other open kept none.
    store->Adopt(opening.Kept);
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, StoreDetail::OpenedFile&& file)
    : _path(std::move(path)), _connection(std::move(file.Connection)), _values(std::move(file.Values))
{
    // A log a kill left behind is copied into the file at once, off the game's thread.
    _flusher = StoreDetail::Flusher::Start(_path, _connection->Db.get(), file.LogLeftOver);
}

SqlitePreferenceStore::~SqlitePreferenceStore()
{
    // A batch still open has no one left to end it; its writes are what the player did.
    if (_batchDepth > 0) {
        _batchDepth = 1;
        EndBatch();
    }
    const int flushes = FlushesDone();
    // The flusher may be checkpointing on the connection: it stops before the connection closes.
    _flusher.reset();
    _connection.reset();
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

void SqlitePreferenceStore::Flush() { _flusher->Now(); }

int SqlitePreferenceStore::FlushesDone() const { return _flusher->Done(); }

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
    std::string message;
    int rc = SQLITE_OK;
    {
        StoreDetail::Flusher::Hold hold(*_flusher);
        rc = Write(keys, message);
    }
    if (rc == SQLITE_OK)
        _flusher->Committed();
    // What the game's thread spends on a write, the flusher's wake-up included.
    _commitTimes.push_back(
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count());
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

int SqlitePreferenceStore::Write(const std::vector<std::string>& keys, std::string& message)
{
    int rc = SQLITE_OK;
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
        rc = Step(_connection->Begin.get());
        for (auto it = keys.begin(); rc == SQLITE_OK && it != keys.end(); ++it)
            rc = WriteKey(*it);
        for (auto it = _unsaved.begin(); rc == SQLITE_OK && it != _unsaved.end(); ++it)
            if (std::find(keys.begin(), keys.end(), *it) == keys.end())
                rc = WriteKey(*it);
        if (rc == SQLITE_OK)
            rc = Step(_connection->Commit.get());
        if (rc != SQLITE_OK) {
            message = LastError(rc);
            if (!sqlite3_get_autocommit(_connection->Db.get()))
                Step(_connection->Rollback.get());
        } else if (!_unsaved.empty()) {
            Log::Info(fmt::format("Preferences: saved {} value(s) that could not be saved earlier", _unsaved.size()));
        }
    }
    return rc;
}

namespace {

// Binds a key and its value to the parameters at `index` and the one after it.
int BindPair(sqlite3_stmt* statement, int index, std::string_view key, const MemoryPreferenceStore::Value* value)
{
    int rc = StoreDetail::BindText(statement, index, key);
    if (rc == SQLITE_OK && value) {
        if (const auto* number = std::get_if<int32_t>(value))
            rc = sqlite3_bind_int(statement, index + 1, *number);
        else
            rc = StoreDetail::BindText(statement, index + 1, std::get<std::string>(*value));
    }
    return rc;
}
} // namespace

int SqlitePreferenceStore::WriteTwo(std::string_view first, std::string_view second)
{
    sqlite3_stmt* statement = _connection->UpsertTwo.get();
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
    sqlite3_stmt* statement = value ? _connection->Upsert.get() : _connection->Remove.get();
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
