#pragma once

#include <filesystem>

struct sqlite3;

namespace Engine::StoreDetail {

// How the store's connection keeps its journal, which is where a desktop and a browser part.
//
// WAL: a commit is in the log, in the operating system's hands, when the call returns, so it
// survives the game being killed at any moment, at a few hundredths of a millisecond a write.
// The game's connection never waits for the disk in play: it syncs nothing (not even the
// log's header when the log starts over, which NORMAL would) and never checkpoints on a
// commit. The flusher thread syncs the log a second after a commit, so a power cut loses at
// most the last second; every checkpoint (the flusher's, and the close's) is made with NORMAL
// sync, the log synced before the file is written and the file before the log starts over,
// so none leaves a half-copied file. A browser's file system has no shared memory for WAL's
// index and no threads: there a rollback journal truncated after each commit does, and the
// page copies the file to lasting storage itself.
struct JournalSettings {
    const char* Mode;
    // Run before the journal is switched to Mode.
    const char* Synchronous;
    // The connection holds the file for itself from the first read on.
    bool HoldsFile;
};

// The platform's own, in DesktopJournal.cpp and PageJournal.cpp.
extern const JournalSettings Journal;

// A new file's making (its page size, journal mode and table) made lasting before the store
// takes its first write: a power cut after the first win must find a file to replay the win's
// log into. False when the device refused.
bool MakeCreationLast(sqlite3* db, const std::filesystem::path& path);

} // namespace Engine::StoreDetail
