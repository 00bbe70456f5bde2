#pragma once

#include "store/Failure.h"

#include <filesystem>
#include <optional>
#include <variant>

struct sqlite3;

namespace Engine::StoreDetail {

// Only a regular file is handed to SQLite: opening a pipe waits for a writer that never
// comes, and a folder or a device at one of these names is not ours to read or move.
std::optional<Failure> CheckFileKinds(const std::filesystem::path& path);

// Judges a file before SQLite sees it. SQLite acts on a -journal or -wal beside any file it
// opens, so a file that is plainly not a database is caught here and set aside with its
// companions untouched; and SQLite reads a file cut short by a few bytes without a
// complaint, so its length is held against what its header says.
std::optional<Failure> CheckHeader(const std::filesystem::path& path);

// Checks an open connection's file without writing to it; true for a new, empty file.
std::variant<bool, Failure> Inspect(sqlite3* db);

// Whether the schema is this code's, whatever state the rows are in: only then are rows of a
// damaged file worth reading.
bool HasOurLayout(sqlite3* db);

} // namespace Engine::StoreDetail
