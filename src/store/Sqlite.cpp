/*
 * Wraps SQLite's C calls so that handles land in owning pointers and text crosses with its length,
 * while result codes go back to the caller unchanged.
 */
#include "store/Sqlite.h"

#include <sqlite3.h>

#include <cstddef>

namespace Engine::StoreDetail {

void CloseConnection::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

int OpenConnection(const char* path, int flags, Connection& out)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path, &raw, flags, nullptr);
    out.reset(raw);
    return rc;
}

int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    // On an error raw is null, so out ends up empty and any statement it held is finalised.
    out.reset(raw);
    return rc;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before the step.
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its size, since the fetch may convert the value and change its
    // byte count.
    const auto* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

} // namespace Engine::StoreDetail
