#pragma once

#include <filesystem>
#include <memory>

namespace Tandrel::Wrappers {

// Makes the analytics files' lines lasting, as the store's commits are: a second after a line
// is written (however many follow in that second) the file is synced, and the folder too when
// the line made the file, so a power cut loses at most the last second of events. Off the
// game's thread where the platform has threads (DesktopEventSync.cpp); a page's files go to
// the browser's storage with the store's (PageEventSync.cpp).
class EventSync {
public:
    static std::unique_ptr<EventSync> Start();

    // Syncs what is still waiting at once.
    virtual ~EventSync() = default;
    EventSync(const EventSync&) = delete;
    EventSync& operator=(const EventSync&) = delete;

    // A line was appended to `file`; `made`: that append made it. Safe from any thread.
    virtual void Written(const std::filesystem::path& file, bool made) = 0;
    // How many files have been made lasting so far.
    virtual int Synced() const = 0;

protected:
    EventSync() = default;
};

} // namespace Tandrel::Wrappers
