/*
 * These helpers look at a preference store from outside and make its disk fail. RawDatabase runs
 * plain SQL on its own connection, and StoreCopy opens one on a copy of the files. FaultyDisk
 * registers itself as SQLite's default VFS; its Open wraps each real file, and the wrapper's
 * methods either refuse a call or forward it. RawDatabase names no VFS, so one opened while a
 * FaultyDisk lives goes through it as well.
 */
#include "store/PreferenceTestSupport.h"

#include <gtest/gtest.h>

#include <system_error>

namespace Engine::Testing {

namespace fs = std::filesystem;

RawDatabase::RawDatabase(const fs::path& path, Mode mode)
{
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.string().c_str(), &_db, flags, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << "cannot open " << path << ": " << sqlite3_errstr(rc);
}

RawDatabase::~RawDatabase() { sqlite3_close_v2(_db); }

int RawDatabase::Execute(const std::string& sql) { return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr); }

// typeof gives the kind as stored, while SQLite converts the value itself to text, so an integer
// 12 comes back as {"integer", "12"}. A key with no row gives nullopt without a failure; an SQL
// error also gives nullopt but fails the test.
std::optional<RawDatabase::Row> RawDatabase::Find(const std::string& key)
{
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(_db, "SELECT typeof(value), value FROM preferences WHERE key = ?1", -1, &statement, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(_db);
    std::optional<Row> row;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            row = Row{reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                      reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))};
        else
            EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(_db);
    }
    // The Row has copied its strings by now, since the text pointers die with the statement.
    // Finalizing the null left by a failed prepare does nothing.
    sqlite3_finalize(statement);
    return row;
}

std::string RawDatabase::QueryText(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(_db);
    sqlite3_finalize(statement);
    return text;
}

// _directory is declared before _db, so it exists when CopyInto runs and outlives the connection.
StoreCopy::StoreCopy(const fs::path& store) : _db(CopyInto(store, _directory.Path())) {}

fs::path StoreCopy::CopyInto(const fs::path& store, const fs::path& directory)
{
    // The copy keeps the name and suffix because SQLite looks for the log at the database's name
    // plus "-wal": "prefs.db" needs "prefs.db-wal" beside it. The "-shm" index is left out, as
    // SQLite rebuilds it from the log.
    const fs::path copy = directory / store.filename();
    for (const char* suffix : {"", "-wal"}) {
        fs::path from = store;
        from += suffix;
        fs::path to = copy;
        to += suffix;
        std::error_code error;
        if (fs::exists(from, error))
            WriteBytes(to, ReadBytes(from));
    }
    return copy;
}

// Each file of the layer is the real file's object behind a small header of ours.
struct FaultyDisk::File {
    // Base must stay first: SQLite only knows a sqlite3_file*, and Of casts that pointer back to
    // File.
    sqlite3_file Base;
    FaultyDisk* Disk;
    bool Database;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    static File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
};

FaultyDisk::FaultyDisk() : _real(sqlite3_vfs_find(nullptr)), _vfs(*_real)
{
    _vfs.zName = "tandrel-faulty-disk";
    _vfs.pAppData = this;
    // SQLite allocates szOsFile bytes for each open file, so the size must cover this header and
    // the real layer's object, which Real() finds right after it.
    _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
    _vfs.xOpen = &FaultyDisk::Open;
    _vfs.pNext = nullptr;
    EXPECT_EQ(sqlite3_vfs_register(&_vfs, 1), SQLITE_OK);
}

FaultyDisk::~FaultyDisk()
{
    sqlite3_vfs_unregister(&_vfs);
    // Unregistering the default leaves SQLite to pick any other; the real one was it before.
    sqlite3_vfs_register(_real, 1);
}

void FaultyDisk::FailReads(sqlite3_int64 offset, int count)
{
    // After FailReads(4096, 2) a read at 0 passes, the next two at 4096 or later fail, and the one
    // after succeeds. A new call replaces the old setting, and a count of 0 clears it.
    _readOffset = offset;
    _readFaults = count;
}

int FaultyDisk::Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
    File& wrapped = File::Of(file);
    wrapped.Disk = disk;
    wrapped.Database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = disk->_real->xOpen(disk->_real, name, wrapped.Real(), flags, outFlags);
    // Version 2: no memory-mapped reads, which would go round Read.
    static const sqlite3_io_methods methods = {
        2,
        [](sqlite3_file* f) {
            // The entries fill sqlite3_io_methods by position, so moving one would bind it to
            // another operation. The lambdas capture nothing and one table serves all files; what
            // differs per file sits in File.
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
        },
        &FaultyDisk::Read,
        &FaultyDisk::Write,
        [](sqlite3_file* f, sqlite3_int64 size) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xTruncate(real, size);
        },
        [](sqlite3_file* f, int syncFlags) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xSync(real, syncFlags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xFileSize(real, size);
        },
        [](sqlite3_file* f, int level) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xLock(real, level);
        },
        [](sqlite3_file* f, int level) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xUnlock(real, level);
        },
        [](sqlite3_file* f, int* reserved) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xCheckReservedLock(real, reserved);
        },
        [](sqlite3_file* f, int op, void* argument) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xFileControl(real, op, argument);
        },
        [](sqlite3_file* f) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xSectorSize(real);
        },
        [](sqlite3_file* f) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xDeviceCharacteristics(real);
        },
        &FaultyDisk::ShmMap,
        [](sqlite3_file* f, int offset, int count, int lockFlags) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xShmLock(real, offset, count, lockFlags);
        },
        [](sqlite3_file* f) {
            sqlite3_file* real = File::Of(f).Real();
            real->pMethods->xShmBarrier(real);
        },
        [](sqlite3_file* f, int deleteFlag) {
            sqlite3_file* real = File::Of(f).Real();
            return real->pMethods->xShmUnmap(real, deleteFlag);
        },
        nullptr,
        nullptr,
    };
    // SQLite calls xClose after a failed open only when pMethods is set, so the wrapper mirrors
    // the real file and has it closed exactly when the real layer asks for that.
    wrapped.Base.pMethods = wrapped.Real()->pMethods ? &methods : nullptr;
    return rc;
}

int FaultyDisk::Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File& wrapped = File::Of(file);
    FaultyDisk& disk = *wrapped.Disk;
    if (wrapped.Database && disk._readFaults != 0 && offset >= disk._readOffset) {
        if (disk._readFaults > 0)
            --disk._readFaults;
        ++disk._failedReads;
        return SQLITE_IOERR_READ;
    }
    sqlite3_file* real = wrapped.Real();
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int FaultyDisk::Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File& wrapped = File::Of(file);
    // Unlike the faults in Read, this covers the log and every other file opened here. The flag is
    // looked up on each call, so Fill() also reaches files already open.
    if (wrapped.Disk->_full)
        return SQLITE_FULL;
    sqlite3_file* real = wrapped.Real();
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int FaultyDisk::ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    // With extend 0 the call goes through even on a full disk, so regions that already exist can
    // still be mapped.
    File& wrapped = File::Of(file);
    // Growing the index writes a byte into each of its new pages, which a full disk refuses.
    if (wrapped.Disk->_full && extend)
        return SQLITE_IOERR_SHMSIZE;
    sqlite3_file* real = wrapped.Real();
    return real->pMethods->xShmMap(real, region, size, extend, memory);
}

} // namespace Engine::Testing
