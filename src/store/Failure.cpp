/*
 * Sorts SQLite result codes into kinds of fault and wraps them, with a line of text, in the
 * Failure that the one-row query returns in place of a value.
 */
#include "store/Failure.h"

#include "store/Sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <utility>

namespace Engine::StoreDetail {
namespace {
// Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ is 266, and 266 & 0xff
// gives 10, SQLITE_IOERR.
int Primary(int code) { return code & 0xff; }
} // namespace

bool IsCorruption(int code) { return Primary(code) == SQLITE_CORRUPT || Primary(code) == SQLITE_NOTADB; }
bool IsIoError(int code) { return Primary(code) == SQLITE_IOERR; }
bool IsHeld(int code) { return Primary(code) == SQLITE_BUSY || Primary(code) == SQLITE_LOCKED; }
bool IsOutOfMemory(int code) { return Primary(code) == SQLITE_NOMEM; }

Failure FailureOf(sqlite3* db, int code)
{
    // The connection's message is that of its latest call, so take it before another call on db
    // replaces it.
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return Failure{code, fmt::format("{} (SQLite {})", message, code)};
}

Failure ReadFailure(int code) { return Failure{code, fmt::format("{} (SQLite {})", sqlite3_errstr(code), code)}; }

Failure Corrupt(std::string reason) { return Failure{SQLITE_CORRUPT, std::move(reason)}; }

std::variant<std::string, Failure> QuerySingle(sqlite3* db, const char* sql)
{
    Statement statement;
    int rc = Prepare(db, sql, statement);
    if (rc != SQLITE_OK)
        return FailureOf(db, rc);
    rc = sqlite3_step(statement.get());
    // Ending without a row gives SQLITE_DONE, which is no error, so the failure carries
    // SQLITE_ERROR instead.
    if (rc != SQLITE_ROW)
        return FailureOf(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    return ColumnText(statement.get(), 0);
}

} // namespace Engine::StoreDetail
