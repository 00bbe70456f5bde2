#pragma once

#include "services/EventSync.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tandrel::Wrappers {

// One analytics layer's outbox: every event becomes one JSON object on one line, appended
// and flushed at once to a file in the data directory, so a run that dies mid-level still
// leaves every event before the crash readable, and synced within a second (EventSync), so
// a power cut loses at most the last second's. With no data directory (a headless run
// that was given none) events reach no file; the recent ones stay in memory for the
// development tools and tests.
//
// Safe from any thread, so that two events never interleave inside one line whoever writes
// them (AnalyticsWrapper.h states who calls from where); the sync reads the files from a
// thread of its own (DesktopEventSync.cpp).
class EventFile {
public:
    static constexpr std::size_t RecentLimit = 256;

    explicit EventFile(std::string fileName);

    void Append(const nlohmann::ordered_json& event);
    // The last RecentLimit lines, oldest first, exactly as they were (or would have been) written.
    std::vector<std::string> Recent() const;
    void ClearRecent();
    const std::string& FileName() const { return _fileName; }

    // The running game's: its start-up sets it, before the first event. Empty for none (a new
    // game's). A file follows the directory of the game it was made in, from any thread.
    static void SetDirectory(std::filesystem::path directory);
    static std::filesystem::path Directory();
    // How many times the running game's files have been made lasting.
    static int SyncedFiles();

    struct SharedDirectory {
        std::mutex Mutex;
        std::filesystem::path Path;
        // Makes the lines in Path's files lasting; none without a directory.
        std::shared_ptr<EventSync> Sync;
    };

private:
    const std::string _fileName;
    const std::shared_ptr<SharedDirectory> _directory;
    mutable std::mutex _mutex;
    std::deque<std::string> _recent;
    // The file already reported as unwritable: one warning per file, not one per event.
    std::filesystem::path _warnedFor;
};

// The number a float event value is written as: its shortest decimal form, so 0.1f reads as
// 0.1 in the file rather than the 0.100000001490116 its double widening would print.
double EventNumber(float value);

} // namespace Tandrel::Wrappers
