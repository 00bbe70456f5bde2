#pragma once

#include "store/Sqlite.h"

#include "engine/MemoryPreferenceStore.h"
#include "engine/Preferences.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace StoreDetail {
class Flusher;
struct OpenedFile;
} // namespace StoreDetail

// The player's progress on the device: one SQLite file in the data directory. Every write is
// committed on its own before the call returns, so a kill loses at most the write in flight;
// the game never has to remember to flush. Writes made inside a Batch are committed together
// when it ends, and a write of the value already held is no write at all. The main thread
// never waits for the disk: a flusher thread of the store's own makes the commits durable
// (it syncs SQLite's log) within a second of them, and copies the log into the file when the
// app goes to the background, and the close does so for the last ones, so a power cut loses
// at most the last second. While it is open the store holds its file: another process finds
// it locked. A browser has no threads: there each commit is synced, and copied to lasting
// storage by the page.
//
// Reads are answered from a copy loaded at open, which is also where a write goes when the
// device refuses it (disk full, another process holding the lock): the run carries on with
// what the player did, the log says which key was not saved, and the next successful write
// tries the unsaved keys again.
//
// Not thread-safe: the game touches preferences from its main loop only (the flusher shares
// the connection with it, under a lock of the store's, and nothing else).
class SqlitePreferenceStore final : public IPreferenceStore {
public:
    static constexpr std::string_view FileName = "preferences.sqlite3";

    // Never null and never throws. Opens, or creates, <dataDirectory>/preferences.sqlite3,
    // creating the directory first if needed. Each problem gives one warning naming the file.
    // - Only a regular file is opened. A pipe, a folder or a dangling link at the store's path
    //   or at a companion's (-wal, -shm, -journal) is left alone, and the run goes on in memory.
    // - A read that fails with an I/O error is tried again, up to three times, and so is a
    //   check that found damage once: a flaky read never gets an intact file set aside.
    // - A file that is not a readable store (not a database, shorter than its header says,
    //   damaged, or laid out by something else) is moved aside as
    //   preferences.sqlite3.corrupt-YYYYMMDD-HHMMSS (UTC, with -2, -3... if taken) together
    //   with its companions, and a fresh store is started with whatever rows of the old one
    //   still read whole.
    // - A file that is readable but cannot be written (read-only file or folder, a full disk,
    //   a folder where a companion belongs) is left alone, and the run goes on in memory from
    //   the values it holds. One that cannot be read at all (locked by another process, every
    //   read failing) is left alone too, and the run starts from defaults.
    static std::unique_ptr<IPreferenceStore> Open(const std::filesystem::path& dataDirectory);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    // Asks the flusher to sync the log and copy it into the file now rather than a second
    // after the last commit; the caller does not wait for it. Safe from any thread.
    void Flush() override;

    const std::filesystem::path& Path() const { return _path; }

    // How many times the file has been made lasting off the game's thread since the store
    // opened: a flush asked for, the flusher's own sync a second after a commit, or the copy
    // of a log left by a kill.
    int FlushesDone() const;

    // Called after every committed write: where the file system keeps files in memory (a
    // browser), this is when they are copied to lasting storage.
    static void SetCommitListener(std::function<void()> listener);

private:
    void BeginBatch() override;
    void EndBatch() override;

    static std::function<void()>& CommitListener();
    // Takes over the file's connection, its prepared statements and the values read from it.
    SqlitePreferenceStore(std::filesystem::path path, StoreDetail::OpenedFile&& file);

    // Writes every value of a store that is being replaced, in one commit.
    void Adopt(const MemoryPreferenceStore& values);
    void Save(std::string_view key);
    // Whether a write would leave the file as it is: the value is the one held, and held on
    // the file too.
    bool Unchanged(std::string_view key, const MemoryPreferenceStore::Value* value) const;
    // Commits the in-memory state of the keys, and of any left unsaved, in one transaction.
    void Commit(const std::vector<std::string>& keys);
    // Writes the in-memory state of one key (its value, or its absence) to the file.
    int WriteKey(std::string_view key);
    // Writes the values of two keys, both held, in one statement.
    int WriteTwo(std::string_view first, std::string_view second);
    // Writes the keys, and any left unsaved, while the commit holds the connection against
    // the flusher; `message` says why, when it fails.
    int Write(const std::vector<std::string>& keys, std::string& message);
    // Runs one of the transaction statements prepared at open.
    int Step(sqlite3_stmt* statement);
    std::string LastError(int code) const;

    std::filesystem::path _path;
    // Always held while the store is open; emptied by the close before it logs its summary.
    std::optional<StoreDetail::StoreConnection> _connection;
    MemoryPreferenceStore _values;
    // Keys whose in-memory state the file does not hold yet, because their write failed.
    std::set<std::string, std::less<>> _unsaved;
    // Open batches, and the keys written inside them that wait for the outermost to end.
    int _batchDepth = 0;
    std::set<std::string, std::less<>> _batched;
    // What the commits of this run cost the thread that made them, in milliseconds, the
    // flusher's wake-up included; the close logs a summary of them.
    std::vector<float> _commitTimes;
    std::unique_ptr<StoreDetail::Flusher> _flusher;
};

} // namespace Engine
