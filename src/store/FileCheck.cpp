#include "store/FileCheck.h"

#include "store/Layout.h"
#include "store/RawFile.h"
#include "store/Rows.h"
#include "store/Sqlite.h"
#include "store/StorePaths.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Engine::StoreDetail {
namespace {

namespace fs = std::filesystem;

// The database header's fields this code reads (all big-endian): the page size, the change
// counter, the page count, and the change counter the page count was written at.
constexpr std::size_t HeaderSize = 100;
constexpr std::size_t PageSizeOffset = 16;
constexpr std::size_t ChangeCounterOffset = 24;
constexpr std::size_t PageCountOffset = 28;
constexpr std::size_t PageCountValidForOffset = 92;

uint32_t BigEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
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
        if (IsIoError(code) || IsOutOfMemory(code))
            return Failure{code, fmt::format("{} in the integrity check: {}", sqlite3_errstr(code), verdict)};
    }
    return Corrupt(fmt::format("integrity check failed: {}", verdict));
}

} // namespace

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

bool HasOurLayout(sqlite3* db)
{
    auto version = QuerySingle(db, "PRAGMA user_version");
    const auto* text = std::get_if<std::string>(&version);
    return text && *text == std::to_string(SchemaVersion) && !CheckLayout(db);
}

} // namespace Engine::StoreDetail
