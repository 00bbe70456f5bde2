#include "store/StoreOpening.h"

#include "store/Failure.h"
#include "store/FileCheck.h"
#include "store/Journal.h"
#include "store/Layout.h"
#include "store/Rows.h"
#include "store/StorePaths.h"

#include "engine/Log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

namespace Engine::StoreDetail {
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

using Attempt = std::variant<OpenedFile, Failure>;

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

// Readies a checked connection for writing: the journal (Journal.h), and the table of a new
// file.
std::optional<Failure> SetUp(sqlite3* db, bool fresh)
{
    // The sync level first: switching a new file to WAL is itself a transaction, which under
    // the default level would wait for four syncs of the disk before the first frame.
    if (int rc = sqlite3_exec(db, Journal.Synchronous, nullptr, nullptr, nullptr); rc != SQLITE_OK)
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
    auto mode = QuerySingle(db, fmt::format("PRAGMA journal_mode={}", Journal.Mode).c_str());
    if (auto* failure = std::get_if<Failure>(&mode))
        return std::move(*failure);
    if (std::get<std::string>(mode) != Journal.Mode)
        Log::Info(fmt::format("Preferences: journal mode is {}, not {}", std::get<std::string>(mode), Journal.Mode));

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
    // SQLite opens no store through a link, which could lead anywhere and which its log and
    // index would not follow: said as such rather than as SQLite's "unable to open".
    if (std::error_code linkError; fs::is_symlink(path, linkError))
        return Failure{SQLITE_CANTOPEN, "it is a symbolic link, which the store reads from but never writes through"};
    if (auto failure = CheckHeader(path))
        return std::move(*failure);

    ConfigureLibrary();
    const bool logLeftOver = RegularFileSize(WithSuffix(path, "-wal")) > WalHeaderSize;
    StoreConnection store;
    // The connection is used by one thread at a time (the main loop, or the flusher while it
    // checkpoints, each holding the store's lock on it), so SQLite need not lock it around
    // every call as well.
    int rc = OpenConnection(path.string().c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            store.Db);
    sqlite3* db = store.Db.get();
    if (rc != SQLITE_OK)
        return FailureOf(db, rc);
    sqlite3_busy_timeout(db, BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(db, 1);
    // Opening for writing quietly falls back to read-only when the file refuses writes.
    const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    // The game is the file's only user while it runs. Holding it from the first read on, the
    // connection keeps WAL's index in its own memory rather than in a shared -shm file, and a
    // commit takes no locks: it is the log's two writes and nothing more. Another process
    // meets a locked file, which it already had to expect. A read-only file cannot be
    // locked for writing, so it is read as before and left to the read-only path below.
    if (Journal.HoldsFile && !readOnly &&
        (rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return FailureOf(db, rc);

    auto inspected = Inspect(db);
    if (auto* failure = std::get_if<Failure>(&inspected)) {
        if (IsCorruption(failure->Code) && HasOurLayout(db))
            failure->Values = Salvage(db);
        return std::move(*failure);
    }
    const bool fresh = std::get<bool>(inspected);

    MemoryPreferenceStore values;
    if (!fresh && (rc = Load(db, values)) != SQLITE_OK) {
        Failure failure = FailureOf(db, rc);
        failure.Values = IsCorruption(rc) ? Salvage(db) : std::move(values);
        return failure;
    }
    if (readOnly)
        return Failure{SQLITE_READONLY, "the file is read-only", std::move(values)};
    if (auto failure = SetUp(db, fresh)) {
        failure->Values = std::move(values);
        return std::move(*failure);
    }
    if (fresh && !MakeCreationLast(db, path))
        Log::Warning(fmt::format("Preferences: {} could not be made lasting at its creation; it is kept as the "
                                 "flusher syncs it", path.string()));

    if ((rc = Prepare(db, UpsertSql, store.Upsert, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db, UpsertTwoSql, store.UpsertTwo, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db, RemoveSql, store.Remove, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db, "BEGIN IMMEDIATE", store.Begin, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db, "COMMIT", store.Commit, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK ||
        (rc = Prepare(db, "ROLLBACK", store.Rollback, SQLITE_PREPARE_PERSISTENT)) != SQLITE_OK) {
        Failure failure = FailureOf(db, rc);
        failure.Values = std::move(values);
        return failure;
    }
    return OpenedFile{std::move(store), std::move(values), logLeftOver};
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
    Connection db;
    if (OpenConnection(FileUri(path, "immutable=1").c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db) != SQLITE_OK)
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

// The run goes on in memory from these values.
Opening InMemory(MemoryPreferenceStore values = {}) { return Opening{std::nullopt, std::move(values)}; }

} // namespace

Opening OpenStoreFile(const fs::path& dataDirectory, const fs::path& path)
{
    if (!dataDirectory.empty()) {
        std::error_code error;
        fs::create_directories(dataDirectory, error);
        if (error) {
            Log::Warning(fmt::format("Preferences: cannot create the data directory {}: {}; progress is kept "
                                     "for this run only",
                                     dataDirectory.string(), error.message()));
            return InMemory();
        }
    }

    Attempt attempt = OpenPatiently(path);
    if (auto* failure = std::get_if<Failure>(&attempt); failure && IsCorruption(failure->Code)) {
        MemoryPreferenceStore salvaged = failure->Values ? std::move(*failure->Values) : MemoryPreferenceStore();
        auto aside = SetAside(path);
        if (auto* problem = std::get_if<std::string>(&aside)) {
            Log::Warning(fmt::format("Preferences: {} is not a readable store ({}) and could not be moved aside "
                                     "({}); {}, and progress is kept for this run only",
                                     path.string(), failure->Reason, *problem, Kept(salvaged)));
            return InMemory(std::move(salvaged));
        }
        const std::string reason = std::move(failure->Reason);
        attempt = OpenPatiently(path);
        if (auto* fresh = std::get_if<Failure>(&attempt)) {
            Log::Warning(fmt::format("Preferences: {} is not a readable store ({}); moved it to {} and {}, but "
                                     "cannot start a new store ({}); progress is kept for this run only",
                                     path.string(), reason, std::get<fs::path>(aside).string(), Kept(salvaged),
                                     fresh->Reason));
            return InMemory(std::move(salvaged));
        }
        Log::Warning(fmt::format("Preferences: {} is not a readable store ({}); moved it to {}, {}, and started "
                                 "a new store from defaults for the rest",
                                 path.string(), reason, std::get<fs::path>(aside).string(), Kept(salvaged)));
        return Opening{std::move(std::get<OpenedFile>(attempt)), std::move(salvaged)};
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
            return InMemory();
        }
        Log::Warning(fmt::format("Preferences: cannot save to {} ({}); it is left as it is, the {} value(s) read "
                                 "from it are used, and changes are kept for this run only",
                                 path.string(), failure->Reason, values->All().size()));
        return InMemory(std::move(*values));
    }

    return Opening{std::move(std::get<OpenedFile>(attempt)), MemoryPreferenceStore()};
}

} // namespace Engine::StoreDetail
