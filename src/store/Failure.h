#pragma once

#include "engine/MemoryPreferenceStore.h"

#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace Engine::StoreDetail {

// Why a store's file could not be used, as SQLite's result code and one line for the log.
struct Failure {
    int Code;
    std::string Reason;
    // What the file still gave: every value of a store that only refuses writes, the rows
    // that read whole from a damaged one. Absent when nothing in it can be trusted.
    std::optional<MemoryPreferenceStore> Values = std::nullopt;
};

bool IsCorruption(int code);
bool IsIoError(int code);
// Another process holds the file: it may be writing, so nothing is read past its lock.
bool IsHeld(int code);
// Out of memory: like a failing device, a passing fault of the moment rather than of the file.
bool IsOutOfMemory(int code);

// The failure with the connection's own message of it, or SQLite's words for the code when
// there is no connection.
Failure FailureOf(sqlite3* db, int code);
// A failure of the file layer's, named by its code alone.
Failure ReadFailure(int code);
Failure Corrupt(std::string reason);

// Runs a statement expected to give one row and hands back its first column as text.
std::variant<std::string, Failure> QuerySingle(sqlite3* db, const char* sql);

} // namespace Engine::StoreDetail
