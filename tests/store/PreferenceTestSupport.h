#pragma once

#include "engine/ScratchFiles.h"

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Engine::Testing {

// A second, independent connection to a store file: what another process, or the game after
// a restart, would see.
class RawDatabase {
public:
    enum class Mode { Existing, Create };
    explicit RawDatabase(const std::filesystem::path& path, Mode mode = Mode::Existing);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Returns the SQLite result code; a test asserts on it.
    int Execute(const std::string& sql);

    struct Row {
        std::string Type;
        std::string Text;
    };
    // The stored value of a key with SQLite's name of its kind ("integer", "text"...).
    std::optional<Row> Find(const std::string& key);

    std::string QueryText(const std::string& sql);

private:
    sqlite3* _db = nullptr;
};

// What the next start would find were the game killed now: the store's file and its log as
// the system holds them, copied aside and opened there. While the game's store is open it
// holds its file, and no other connection can read the file itself.
class StoreCopy {
public:
    explicit StoreCopy(const std::filesystem::path& store);

    std::optional<RawDatabase::Row> Find(const std::string& key) { return _db.Find(key); }
    std::string QueryText(const std::string& sql) { return _db.QueryText(sql); }

private:
    static std::filesystem::path CopyInto(const std::filesystem::path& store, const std::filesystem::path& directory);

    ScratchDirectory _directory;
    RawDatabase _db;
};

// Stands between SQLite and the disk, as the default file layer, while it lives: a test
// makes the device fail on cue. Every connection that opened through it must be closed
// before it goes.
class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // The next `count` reads of a database file (not its -wal or -shm) that start at or past
    // `offset` fail with EIO; a negative count fails every one.
    void FailReads(sqlite3_int64 offset, int count);
    // From now on writes fail as on a full disk, and so does growing the shared-memory index,
    // until room is made again.
    void Fill() { _full = true; }
    void MakeRoom() { _full = false; }

    int FailedReads() const { return _failedReads; }

private:
    struct File;
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags);
    static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
    static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
    static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory);

    sqlite3_vfs* _real;
    sqlite3_vfs _vfs;
    sqlite3_int64 _readOffset = 0;
    int _readFaults = 0;
    int _failedReads = 0;
    bool _full = false;
};

} // namespace Engine::Testing
