/*
 * Gives tests a throwaway directory, whole-file byte access and a direct SQLite view of a store
 * file. RawDatabase keeps one connection open for its lifetime and reads the tables itself,
 * without going through the engine's own code. Setup and query problems are recorded as GoogleTest
 * failures, while Execute hands its result code back to the caller.
 */
#include "engine/PreferenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine::Testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (fs::temp_directory_path() / "tandrel-preferences-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern must be writable and holds the real
    // directory name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a scratch directory from " << pattern;
    _path = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code error;
    // A directory left without write permission would keep its entries from being removed, so the
    // owner's bits come back first. The error_code overloads keep a failed cleanup from throwing
    // out of the destructor.
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(_path, error);
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened reads as an empty string, just like an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE leaves this function alone; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<std::string> ListNames(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

RawDatabase::RawDatabase(const fs::path& path, Mode mode)
{
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    // Without SQLITE_OPEN_CREATE an absent store is an error instead of a new, empty database.
    const int rc = sqlite3_open_v2(path.string().c_str(), &_db, flags, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << "cannot open " << path << ": " << sqlite3_errstr(rc);
}

RawDatabase::~RawDatabase() { sqlite3_close_v2(_db); }

int RawDatabase::Execute(const std::string& sql) { return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr); }

std::optional<RawDatabase::Row> RawDatabase::Find(const std::string& key)
{
    sqlite3_stmt* statement = nullptr;
    // typeof is evaluated by SQLite, so the stored kind survives reading the value as text: an
    // integer 5 comes back as {"integer", "5"}.
    int rc = sqlite3_prepare_v2(_db, "SELECT typeof(value), value FROM preferences WHERE key = ?1", -1, &statement,
                                nullptr);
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
    // Column pointers die with the statement, so the row's strings are copied before this call.
    sqlite3_finalize(statement);
    return row;
}

std::string RawDatabase::QueryText(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(_db);
    sqlite3_finalize(statement);
    return text;
}

} // namespace Engine::Testing
