#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::StoreDetail {

// Every connection and statement the store makes is held by one of these from the moment
// SQLite hands it over, so no path out of an open, a check or a close can leave one behind.
// SQLite's header stays out of here: the store's public header holds these, and its callers
// never see SQLite.
struct CloseConnection {
    void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The store's own connection and the statements its commits run, prepared once at open: a
// commit in play parses nothing. The connection comes first, so it is closed after the
// statements prepared on it are finalised.
struct StoreConnection {
    Connection Db;
    Statement Upsert;
    Statement UpsertTwo;
    Statement Remove;
    Statement Begin;
    Statement Commit;
    Statement Rollback;
};

// Opens `path` with SQLite's flags; the connection is kept even when the open fails, as
// SQLite's message of why is on it.
int OpenConnection(const char* path, int flags, Connection& out);
int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags = 0);

// sqlite3_bind_text takes a null pointer as SQL NULL, and an empty string_view may carry one.
int BindText(sqlite3_stmt* statement, int index, std::string_view text);
std::string ColumnText(sqlite3_stmt* statement, int column);

} // namespace Engine::StoreDetail
