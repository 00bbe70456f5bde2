#pragma once

#include "store/Sqlite.h"

#include "engine/MemoryPreferenceStore.h"

#include <filesystem>
#include <optional>

namespace Engine::StoreDetail {

// A store's file open for writing, checked, and read.
struct OpenedFile {
    StoreConnection Connection;
    MemoryPreferenceStore Values;
    // A log with commits in it was there before the store opened: the last run was killed.
    bool LogLeftOver = false;
};

// What opening the store's file came to, every problem on the way already logged.
struct Opening {
    // The file, ready for writing; absent when the run goes on in memory.
    std::optional<OpenedFile> File;
    // With a file: the rows kept from a damaged one set aside, to be written into the new
    // one. Without: the values the run goes on with.
    MemoryPreferenceStore Kept;
};

// Opens, or creates, the store at `path` inside `dataDirectory`, creating the directory
// first if needed: retries what may be the device's passing fault, sets a damaged file
// aside, and falls back to what could be read (see SqlitePreferenceStore::Open).
Opening OpenStoreFile(const std::filesystem::path& dataDirectory, const std::filesystem::path& path);

} // namespace Engine::StoreDetail
