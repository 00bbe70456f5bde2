#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace Engine::StoreDetail {

// The companions SQLite keeps beside a database. A stale -wal or -journal left next to a fresh
// file would be replayed into it, so they always travel with the main file.
inline constexpr const char* CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A WAL file is a 32-byte header followed by frames; one with no frames changes nothing.
inline constexpr int64_t WalHeaderSize = 32;

// Whether anything is at the path, a link to nothing included.
bool Exists(const std::filesystem::path& path);
bool IsRegularFile(const std::filesystem::path& path);
// -1 when the path is not a regular file.
int64_t RegularFileSize(const std::filesystem::path& path);
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix);

// A -wal with frames, or a -journal with content, is applied when SQLite opens the store:
// until then the main file alone may rightly be shorter than its header says, or be caught
// between two writes.
bool ChangesPending(const std::filesystem::path& path);

} // namespace Engine::StoreDetail
