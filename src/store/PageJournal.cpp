// The page's journal: a rollback journal truncated after each commit, every commit synced,
// and the page copies the file to lasting storage itself. What the store does differently on
// a platform goes in Desktop*.cpp and Page*.cpp files like this one.
#include "store/Journal.h"

namespace Engine::StoreDetail {

const JournalSettings Journal{"truncate", "PRAGMA synchronous=FULL", false};

// Its making was committed, and so synced, like any other commit.
bool MakeCreationLast(sqlite3*, const std::filesystem::path&) { return true; }

} // namespace Engine::StoreDetail
