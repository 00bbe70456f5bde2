#pragma once

namespace Engine::StoreDetail {

// Marks a file as laid out by this code. A file with any other layout is treated as
// unreadable rather than guessed at.
inline constexpr int SchemaVersion = 1;

// The value column has no declared type, so SQLite keeps exactly the kind that was bound:
// an int stays an integer and "12" stays text, and typeof() tells them apart on reload.
inline constexpr const char* CreateTable = "CREATE TABLE preferences ("
                                           " key TEXT PRIMARY KEY NOT NULL,"
                                           " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
                                           ") WITHOUT ROWID";

inline constexpr const char* UpsertSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)";
// Two keys that go together (a win's level and best level) in one statement, which is a
// transaction of its own: a good deal cheaper than BEGIN, two writes and COMMIT.
inline constexpr const char* UpsertTwoSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2), (?3, ?4)";
inline constexpr const char* RemoveSql = "DELETE FROM preferences WHERE key = ?1";

} // namespace Engine::StoreDetail
