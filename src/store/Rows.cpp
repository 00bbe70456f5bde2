#include "store/Rows.h"

#include "store/FileCheck.h"
#include "store/RawFile.h"
#include "store/Sqlite.h"

#include "engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace Engine::StoreDetail {
namespace {

namespace fs = std::filesystem;

// A store's header can claim up to 2^32 pages of 64 KiB. A cut-short store is rebuilt in
// memory for salvage only up to this size; the game's own store is a few pages.
constexpr sqlite3_int64 SalvageLimitBytes = 16 << 20;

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

// The rows of one rebuilt image of a cut-short file, read from memory.
std::optional<MemoryPreferenceStore> SalvageImage(std::string& image)
{
    Connection db;
    if (OpenConnection(":memory:", SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        return std::nullopt;
    auto* data = reinterpret_cast<unsigned char*>(image.data());
    const auto size = static_cast<sqlite3_int64>(image.size());
    // The image stays ours: SQLite reads it in place and never resizes or frees it.
    if (sqlite3_deserialize(db.get(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK ||
        !HasOurLayout(db.get()))
        return std::nullopt;
    return Salvage(db.get());
}

} // namespace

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

} // namespace Engine::StoreDetail
