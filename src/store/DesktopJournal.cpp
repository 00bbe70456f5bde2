// The desktop's journal: WAL, synced by the flusher. What the store does differently on a
// platform goes in Desktop*.cpp and Page*.cpp files like this one, not in #if blocks.
#include "store/Journal.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace Engine::StoreDetail {

const JournalSettings Journal{"wal", "PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0", true};

bool MakeCreationLast(sqlite3* db, const std::filesystem::path& path)
{
    // The making is in the log, and the file holds at most its first page, neither synced:
    // SQLite drops a log whose file is empty, and with it every win of a first session cut
    // short. A checkpoint under NORMAL syncs the log, copies it into the file and syncs the
    // file; then the folder, so that the file's name lasts as well. Once, at a store's birth.
    int rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    const int back = sqlite3_exec(db, Journal.Synchronous, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || back != SQLITE_OK)
        return false;
    const int folder = open(path.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = fsync(folder) == 0;
    close(folder);
    return synced;
}

} // namespace Engine::StoreDetail
