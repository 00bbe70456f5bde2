#pragma once

#include "engine/MemoryPreferenceStore.h"

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>

namespace Engine::StoreDetail {

// Every row, or the first error; the rows read before an error stay in `values`.
int Load(sqlite3* db, MemoryPreferenceStore& values);

// The rows of a damaged store that still read. A scan stops at the first page it cannot
// read, so the table is read from both ends to keep the rows on either side of the damage.
MemoryPreferenceStore Salvage(sqlite3* db);

// The rows of a file cut short at `size` bytes of the `expected` its header gives, that
// read the same whatever its missing end held.
MemoryPreferenceStore SalvageCutShort(const std::filesystem::path& path, sqlite3_int64 size, std::size_t pageSize,
                                      sqlite3_int64 expected);

} // namespace Engine::StoreDetail
